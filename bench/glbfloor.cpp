// The floor of reading a .glb: map the file, parse its JSON with simdjson and read every byte
// of its binary chunk once. What an export cannot go below; bench/peers_bench.sh times quorv's
// export of a character against it.
//   glbfloor FILE.glb   prints the JSON's top-level member count and a sum of the data
#include <simdjson.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: glbfloor FILE.glb\n");
        return 1;
    }
    const int fd = open(argv[1], O_RDONLY);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || info.st_size < 20)
    {
        std::fprintf(stderr, "glbfloor: cannot read %s\n", argv[1]);
        return 1;
    }
    const size_t size = size_t(info.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED)
        return 1;
    const auto* bytes = static_cast<const unsigned char*>(mapped);
    auto u32 = [&](size_t at)
    {
        uint32_t v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    };
    const size_t json_size = u32(12);
    if (20 + json_size > size)
        return 1;
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(reinterpret_cast<const char*>(bytes + 20), json_size).get(root))
    {
        std::fprintf(stderr, "glbfloor: %s: the JSON does not parse\n", argv[1]);
        return 1;
    }
    simdjson::dom::object object;
    if (root.get(object))
        return 1;
    size_t members = 0;
    for (auto member : object)
        members += member.key.size() > 0;
    uint64_t sum = 0;
    for (size_t at = 20 + json_size; at + 8 <= size; at += 8)
    {
        uint64_t word;
        std::memcpy(&word, bytes + at, 8);
        sum += word;
    }
    std::printf("%zu members, sum %llu\n", members, static_cast<unsigned long long>(sum));
    return 0;
}
