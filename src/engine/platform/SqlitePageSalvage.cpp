/*
 * Recovers records from the raw bytes of a SQLite database without walking its b-trees, so rows on
 * pages that no tree reaches can still be found. Run checks the header, collects the freelist,
 * then visits the other pages in number order and decodes the cells of those that carry records.
 * ReadCell has Payload join a cell's local part with its overflow chain, then DecodeRecord turns
 * the bytes into values. Sizes and page numbers taken from the file are checked before use, and a
 * cell that fails a check is dropped while the scan goes on.
 */
#include "engine/platform/internal/SqlitePageSalvage.h"

#include <cstring>
#include <optional>
#include <set>

namespace engine {
namespace {

// Page types of the file format.
constexpr unsigned char IndexInterior = 0x02;
constexpr unsigned char IndexLeaf = 0x0a;
// Interior table pages have no constant here because their cells hold only child page numbers and
// rowids, whereas interior index cells carry whole records.
constexpr unsigned char TableLeaf = 0x0d;

class File {
public:
    explicit File(std::string_view bytes) : _bytes(bytes) {}

    // Compares by subtraction, so a huge `at` or `count` cannot wrap around and pass.
    bool Has(std::size_t at, std::size_t count) const { return at <= _bytes.size() && count <= _bytes.size() - at; }
    // Neither this nor the Be readers check bounds; the caller must have done so. The cast keeps
    // bytes from 0x80 up from turning negative.
    std::uint32_t Byte(std::size_t at) const { return static_cast<unsigned char>(_bytes[at]); }
    std::uint32_t Be16(std::size_t at) const { return Byte(at) << 8 | Byte(at + 1); }
    std::uint32_t Be32(std::size_t at) const { return Be16(at) << 16 | Be16(at + 2); }
    std::string_view Bytes(std::size_t at, std::size_t count) const { return _bytes.substr(at, count); }
    std::size_t Size() const { return _bytes.size(); }

    // A varint at `at` that must end before `end`; advances `at`.
    std::optional<std::uint64_t> Varint(std::size_t& at, std::size_t end) const {
        std::uint64_t v = 0;
        for (int i = 0; i < 9; ++i) {
            if (at >= end || at >= _bytes.size()) return std::nullopt;
            const std::uint32_t b = Byte(at++);
            // The ninth byte gives all 8 of its bits, which fills 64 (8 * 7 + 8). Shorter forms
            // use the top bit as a continuation mark: 0x81 0x00 is 1 << 7 | 0 = 128.
            if (i == 8) return (v << 8) | b;
            v = (v << 7) | (b & 0x7f);
            if ((b & 0x80) == 0) return v;
        }
        return std::nullopt;
    }

private:
    // Only a view: the caller's bytes must outlive this object.
    std::string_view _bytes;
};

std::optional<std::uint64_t> ReadVarint(std::string_view bytes, std::size_t& at) {
    return File(bytes).Varint(at, bytes.size());
}

// A record (header of serial types, then the values) decoded from a whole payload.
std::optional<std::vector<SalvagedValue>> DecodeRecord(std::string_view payload) {
    std::size_t at = 0;
    auto headerSize = ReadVarint(payload, at);
    // The header size counts its own varint, so a value below `at` is impossible in a real record.
    if (!headerSize || *headerSize > payload.size() || *headerSize < at) return std::nullopt;
    std::vector<std::uint64_t> types;
    while (at < *headerSize) {
        auto type = ReadVarint(payload, at);
        // A type that runs past the header's end would have taken bytes of the first value, so the
        // whole record is refused.
        if (!type || at > *headerSize) return std::nullopt;
        types.push_back(*type);
    }
    std::vector<SalvagedValue> values;
    std::size_t body = *headerSize;
    for (std::uint64_t type : types) {
        // Indexed by serial type: types 5 and 6 take 6 and 8 bytes, not 5 and 6.
        static constexpr std::size_t IntBytes[] = {0, 1, 2, 3, 4, 6, 8};
        if (type == 0) {
            values.emplace_back(std::monostate{});
        } else if (type <= 6 || type == 7) {
            const std::size_t n = type == 7 ? 8 : IntBytes[type];
            // `body` stays within the payload, so the subtraction cannot wrap.
            if (n > payload.size() - body) return std::nullopt;
            std::uint64_t raw = 0;
            for (std::size_t i = 0; i < n; ++i) raw = raw << 8 | static_cast<unsigned char>(payload[body + i]);
            body += n;
            if (type == 7) {
                double d = 0;
                std::memcpy(&d, &raw, sizeof d);
                values.emplace_back(d);
            } else {
                // Sign-extend from n bytes.
                const int shift = 64 - 8 * static_cast<int>(n);
                // For one byte 0xff the shift is 56: moved to the top and back down
                // arithmetically, it becomes -1 rather than 255.
                values.emplace_back(static_cast<std::int64_t>(raw << shift) >> shift);
            }
        } else if (type == 8 || type == 9) {
            // Types 8 and 9 are the constants 0 and 1 and take no bytes from the body.
            values.emplace_back(static_cast<std::int64_t>(type - 8));
        } else if (type >= 12) {
            // Even types are blobs and odd ones text, and both come out as strings of bytes: types
            // 16 and 17 each give a length of 2.
            const std::uint64_t n = (type - 12) / 2;
            if (n > payload.size() - body) return std::nullopt;
            values.emplace_back(std::string(payload.substr(body, n)));
            body += n;
        } else {
            return std::nullopt;  // 10 and 11 are reserved
        }
    }
    return values;
}

class Salvage {
public:
    explicit Salvage(std::string_view bytes) : _file(bytes) {}

    std::vector<SalvagedRecord> Run() {
        // The explicit length 16 makes the closing NUL part of the comparison.
        if (!_file.Has(0, 100) || _file.Bytes(0, 16) != std::string_view("SQLite format 3\0", 16)) return {};
        // 65536 does not fit the two-byte field, so the format stores it as 1.
        _pageSize = _file.Be16(16) == 1 ? 65536 : _file.Be16(16);
        if (_pageSize < 512 || _pageSize > 65536 || (_pageSize & (_pageSize - 1)) != 0) return {};
        const std::uint32_t reserved = _file.Byte(20);
        // Leaves more than 480 usable bytes per page, which keeps the subtractions in Payload from
        // going below zero.
        if (reserved >= _pageSize - 480) return {};
        _usable = _pageSize - reserved;
        // Counted from the bytes present, not from the header's page count; a partial last page is
        // left out. 10000 bytes with 4096-byte pages give 2 pages.
        _pages = static_cast<std::uint32_t>(_file.Size() / _pageSize);
        // Must run before the scan, which skips free pages because what they hold may be deleted
        // rows.
        ReadFreelist();
        for (std::uint32_t page = 1; page <= _pages; ++page)
            if (!_free.count(page)) ReadPage(page);
        return std::move(_records);
    }

private:
    // Pages are numbered from 1, so callers must rule out page 0 first.
    std::size_t Offset(std::uint32_t page) const { return std::size_t(page - 1) * _pageSize; }

    void ReadFreelist() {
        std::uint32_t trunk = _file.Be32(32);
        // Each trunk page: the next trunk, a count, then that many leaf pages.
        for (int guard = 0; trunk >= 1 && trunk <= _pages && guard < 100000 && _free.insert(trunk).second; ++guard) {
            const std::size_t at = Offset(trunk);
            const std::uint32_t count = _file.Be32(at + 4);
            // The count comes from the file, so the usable size caps it: 4096 bytes allow at most
            // 1022 entries. Out-of-range page numbers do no harm, as the set is only asked about
            // existing pages.
            for (std::uint32_t i = 0; i < count && 8 + 4 * std::size_t(i) + 4 <= _usable; ++i)
                _free.insert(_file.Be32(at + 8 + 4 * std::size_t(i)));
            trunk = _file.Be32(at);
        }
    }

    void ReadPage(std::uint32_t page) {
        const std::size_t start = Offset(page);
        // Page 1 begins with the 100-byte file header. Cell offsets still count from the page's
        // start, hence the separate `start`.
        const std::size_t header = start + (page == 1 ? 100 : 0);
        const unsigned char type = static_cast<unsigned char>(_file.Byte(header));
        if (type != IndexInterior && type != IndexLeaf && type != TableLeaf) return;
        // An interior page's header is 4 bytes longer, for its rightmost child.
        const std::size_t pointers = header + (type == IndexInterior ? 12 : 8);
        const std::uint32_t cells = _file.Be16(header + 3);
        for (std::uint32_t i = 0; i < cells; ++i) {
            const std::size_t slot = pointers + 2 * std::size_t(i);
            // Once one slot is past the page's end, so are all later ones; a bad cell offset below
            // costs only that cell.
            if (slot + 2 > start + _usable) return;
            const std::size_t cell = start + _file.Be16(slot);
            if (cell < pointers || cell >= start + _usable) continue;
            ReadCell(type, cell, start + _usable);
        }
    }

    void ReadCell(unsigned char type, std::size_t at, std::size_t pageEnd) {
        if (type == IndexInterior) at += 4;  // the left child's page number
        auto payloadSize = _file.Varint(at, pageEnd);
        // A payload larger than the file cannot be real.
        if (!payloadSize || *payloadSize > _file.Size()) return;
        SalvagedRecord record;
        // Index records have no rowid of their own in the cell, so RowId is set for table rows
        // only.
        record.TableRow = type == TableLeaf;
        if (record.TableRow) {
            auto rowid = _file.Varint(at, pageEnd);
            if (!rowid) return;
            record.RowId = static_cast<std::int64_t>(*rowid);
        }
        auto payload = Payload(type, at, pageEnd, static_cast<std::size_t>(*payloadSize));
        if (!payload) return;
        auto columns = DecodeRecord(*payload);
        if (!columns) return;
        record.Columns = std::move(*columns);
        _records.push_back(std::move(record));
    }

    // The whole payload of a cell whose local part starts at `at`, following its overflow chain.
    std::optional<std::string> Payload(unsigned char type, std::size_t at, std::size_t pageEnd,
                                       std::size_t size) const {
        const std::size_t u = _usable;
        // These limits are the file format's own and must match it exactly, or the overflow page
        // number is read from the wrong place. With 4096 usable bytes a table cell keeps up to
        // 4061 bytes, an index cell 1002, and the minimum is 489.
        const std::size_t maxLocal = type == TableLeaf ? u - 35 : (u - 12) * 64 / 255 - 23;
        const std::size_t minLocal = (u - 12) * 32 / 255 - 23;
        std::size_t local = size;
        if (size > maxLocal) {
            // Picks a local size that fills the overflow pages exactly, if it fits. With 4096
            // usable bytes, a 5000-byte table row gives 489 + 4511 % 4092 = 908, leaving 4092 for
            // one full page; 4100 bytes give 4100, over the limit, so 489 stay local.
            const std::size_t k = minLocal + (size - minLocal) % (u - 4);
            local = k <= maxLocal ? k : minLocal;
        }
        if (at + local > pageEnd) return std::nullopt;
        std::string payload(_file.Bytes(at, local));
        if (local == size) return payload;
        if (at + local + 4 > pageEnd) return std::nullopt;
        std::uint32_t next = _file.Be32(at + local);
        std::set<std::uint32_t> seen;
        while (payload.size() < size) {
            // A chain that ends early, leaves the file or revisits a page loses the whole record,
            // so no partly filled payload is decoded.
            if (next < 1 || next > _pages || !seen.insert(next).second) return std::nullopt;
            const std::size_t page = Offset(next);
            // Each overflow page starts with the 4-byte number of the next one, which leaves u - 4
            // for data.
            const std::size_t take = std::min(size - payload.size(), u - 4);
            payload.append(_file.Bytes(page + 4, take));
            next = _file.Be32(page);
        }
        return payload;
    }

    File _file;
    std::uint32_t _pageSize = 0;
    std::uint32_t _usable = 0;
    std::uint32_t _pages = 0;
    std::set<std::uint32_t> _free;
    std::vector<SalvagedRecord> _records;
};

}  // namespace

std::vector<SalvagedRecord> SalvageSqliteRecords(std::string_view bytes) { return Salvage(bytes).Run(); }

}  // namespace engine
