#include "bench_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

namespace inffile_bench {

namespace {

// The board's own sections.  About 2 KB, the size of a real platform file.
constexpr std::string_view head = R"(# Platform description: MC-2400 line card, hardware revision C.
# Written at manufacture and read by the start-up scripts and the daemons.
# Every section describes one part of the board.  Sizes are in the unit
# the key's name ends with; addresses are written as the data sheet has them.
# Do not edit by hand: the board's self-test checks this file's checksum.

[board]
name = MC-2400 line card
model = MC-2400
revision = 3
serial_number = MC24-0031-8812
manufacture_date = 2024-03-18
vendor = Northfield Systems
slot_count = 1
base_mac = 00:1b:7c:40:12:00

[cpu]
type = e500v2
cores = 2
clock_mhz = 1200
bus_mhz = 400
l2_cache_kb = 512
endian = big

[memory]
size_mb = 2048
type = DDR3
ecc = 1        # single-bit errors are corrected and counted
ranks = 2
speed_mts = 800

[ethernet]
port_count = 24
uplink_count = 4
phy = bcm54616
    mdio_bus = 0
    mdio_first_address = 16
management_port = eth0

[i2c]
bus_count = 2
eeprom_bus = 0
eeprom_address = 0x50
temp_sensor_address = 0x48
rtc_address = 0x68

[fans]
# Four fans in two trays; a tray can be pulled while the board runs.
count = 4
# Speeds in percent of the maximum.
min_speed = 30
max_speed = 100
target_temp_c = 55
shutdown_temp_c = 95

[power]
supplies = 2
redundant = 1
budget_w = 180
rail_1v0 = 1000
rail_1v8 = 1800
rail_3v3 = 3300

[storage]
# The boot flash, and the partitions the images and the logs live on.
device = /dev/mtd0
size_mb = 512
image_partition = /dev/mtd1
log_partition = /dev/mtd2
log_max_kb = 4096

[clock]
source = ptp         # the line card follows the shelf's grandmaster
ptp_domain = 24
sync_interval_ms = 125
holdover_s = 3600

[leds]
# Each LED is a GPIO line, driven low to light it.
status = gpio12
fault = gpio13
locate = gpio14
blink_ms = 500

[boot]
# The image the boot loader starts, and what it tries when that fails.
image = /bootflash/images/mc2400-4.2.1.bin
fallback_image = /bootflash/images/mc2400-4.1.7.bin
console = ttyS0,115200
watchdog_timeout_s = 60
retries = 3
checksum = 0x5c1e
)";

// Where the port sections go: before the last section, so that section
// stays last in every file.
constexpr std::string_view last_section_header = "[boot]\n";

std::string port_section(unsigned number)
{
    const std::string n = std::to_string(number);
    return "[port." + n + "]\n# Front-panel port " + n +
           ".\n"
           "name = xe" + n +
           "\n"
           "speed = 10000\n"
           "mtu = 9216\n"
           "autoneg = 1\n"
           "fec = rs          # forward error correction\n"
           "lanes = 1\n"
           "vlan = " + std::to_string(100 + number % 3900) +
           "\n"
           "description = uplink to aggregation switch " + std::to_string(number % 8) +
           " [rack B]\n"
           "led = gpio" + std::to_string(32 + number % 64) +
           "\n"
           "  enabled = 1\n"
           "\n";
}

}  // namespace

std::string bench_file_content(const bench_file& file)
{
    const std::size_t split = head.find(last_section_header);
    std::string content(head.substr(0, split));
    const std::string_view tail = head.substr(split);
    for (unsigned number = 0;; ++number) {
        const std::string section = port_section(number);
        if (content.size() + section.size() + tail.size() > file.bytes) {
            break;
        }
        content += section;
    }
    content += tail;
    return content;
}

std::string write_bench_file(const std::string& dir, const bench_file& file)
{
    const std::string path = dir + "/" + file.name + ".inf";
    const std::string content = bench_file_content(file);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return {};
    }
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t count = ::write(fd, content.data() + done, content.size() - done);
        if (count <= 0) {
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    ::close(fd);
    return done == content.size() ? path : std::string();
}

}  // namespace inffile_bench
