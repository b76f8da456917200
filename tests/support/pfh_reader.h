// An upload file read back the way "Pacsat File Header Definition"
// (tests/data/pacsat-file-header.txt) describes it, independently of the writer:
// 0xaa 0x55, then items <id:2 LE><length:1><data>, ended by id 0 length 0;
// numbers least-significant byte first; the header checksum adds every
// header byte with its own two bytes taken as 0, the body checksum every
// body byte, both in 16 bits ignoring overflow.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::messages::pfh {

struct Item {
    int id;
    std::string data;
};

struct File {
    std::vector<Item> items;  // in file order, without the end item
    std::size_t headerLength = 0;
    std::string body;
    std::size_t headerChecksumAt = 0;  // offset of the checksum's data bytes

    const Item* find(int id) const
    {
        for (const Item& item : items)
            if (item.id == id) return &item;
        return nullptr;
    }
    std::uint32_t number(int id) const  // little-endian, 0 when the item is missing
    {
        const Item* item = find(id);
        std::uint32_t value = 0;
        if (item)
            for (std::size_t k = item->data.size(); k-- > 0;)
                value = (value << 8) | static_cast<unsigned char>(item->data[k]);
        return value;
    }
    std::string text(int id) const { return find(id) ? find(id)->data : std::string("<missing>"); }
    std::vector<int> ids() const
    {
        std::vector<int> all;
        for (const Item& item : items) all.push_back(item.id);
        return all;
    }
};

inline std::uint16_t sum16(const std::string& bytes)
{
    unsigned sum = 0;
    for (char c : bytes) sum = (sum + static_cast<unsigned char>(c)) & 0xFFFF;
    return static_cast<std::uint16_t>(sum);
}

// Nothing when the bytes are not a PACSAT file.
inline std::optional<File> read(const std::string& bytes)
{
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xaa ||
        static_cast<unsigned char>(bytes[1]) != 0x55)
        return std::nullopt;
    File file;
    std::size_t at = 2;
    for (;;) {
        if (at + 3 > bytes.size()) return std::nullopt;
        int id = static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
        std::size_t length = static_cast<unsigned char>(bytes[at + 2]);
        if (id == 0 && length == 0) break;
        if (at + 3 + length > bytes.size()) return std::nullopt;
        if (id == 0x0a) file.headerChecksumAt = at + 3;
        file.items.push_back({id, bytes.substr(at + 3, length)});
        at += 3 + length;
    }
    file.headerLength = at + 3;
    file.body = bytes.substr(file.headerLength);
    return file;
}

// The header checksum as section 3.1.10 defines it.
inline std::uint16_t headerChecksum(const std::string& bytes, const File& file)
{
    std::string header = bytes.substr(0, file.headerLength);
    header[file.headerChecksumAt] = header[file.headerChecksumAt + 1] = '\0';
    return sum16(header);
}

}  // namespace quorvel::messages::pfh
