// read_number - a C++ client: prints the integer value of KEY in SECTION of
// FILE.  Exit 1 when it is not found.
//
//   read_number FILE SECTION KEY
#include <inffile.h>

#include <cstdint>
#include <iostream>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::cerr << "usage: read_number FILE SECTION KEY\n";
        return 2;
    }
    std::int32_t value = 0;
    if (get_integer_from_inf_file_v2(argv[1], argv[2], argv[3], &value) != 0) {
        return 1;
    }
    std::cout << value << '\n';
    return 0;
}
