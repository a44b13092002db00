// board_bench_files DIR - writes the benchmark's files that the board count
// reads into DIR, with the benchmark's own writer, so both measure the same
// bytes, and prints what report.sh needs to make each lookup:
//
//   file NAME PATH BYTES
//   lookup NAME SECTION KEY EXPECTED      ("-": none)
//
// The 10 MB file is left out: under qemu-ppc, logging every instruction,
// one lookup on it takes minutes.
#include <cstdio>
#include <string>
#include <string_view>

#include "bench_files.h"

namespace {

constexpr std::size_t largest_file = 100 * 1024;

// report.sh splits the lines at spaces and reads "-" as none.
bool is_one_word(std::string_view text)
{
    return !text.empty() && text != "-" && text.find_first_of(" \t\n") == std::string_view::npos;
}

const char* word_or_none(const char* text)
{
    return text != nullptr ? text : "-";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: board_bench_files DIR\n", stderr);
        return 2;
    }
    for (const auto& file : inffile_bench::bench_files) {
        if (file.bytes > largest_file) {
            continue;
        }
        const std::string path = inffile_bench::write_bench_file(argv[1], file);
        if (path.empty() || !is_one_word(path)) {
            std::fprintf(stderr, "board_bench_files: cannot write %s in %s\n", file.name, argv[1]);
            return 1;
        }
        std::printf("file %s %s %zu\n", file.name, path.c_str(), inffile_bench::bench_file_content(file).size());
    }
    for (const auto& kind : inffile_bench::lookup_kinds) {
        for (const char* word : {kind.section, kind.key, kind.expected}) {
            if (word != nullptr && !is_one_word(word)) {
                std::fprintf(stderr, "board_bench_files: lookup %s: \"%s\" is not one word\n", kind.name, word);
                return 1;
            }
        }
        std::printf("lookup %s %s %s %s\n", kind.name, word_or_none(kind.section), kind.key,
                    word_or_none(kind.expected));
    }
    return 0;
}
