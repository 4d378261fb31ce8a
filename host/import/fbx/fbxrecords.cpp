/*
 * Turns the bytes of an FBX file, binary or ASCII, into a tree of Record and Value objects.
 * parse_records picks one of two recursive readers by the opening bytes, and both ask the caller's
 * predicate, with the parent's name and the record's own, what to keep. The binary reader jumps
 * over an unwanted record by its end offset; the text reader has no such offset and must parse it
 * through. A broken rule throws through the shared Refusal, so the caller gets the whole tree or
 * none of it.
 */
#include "host/import/fbx/fbxrecords.h"

#include "host/import/description/sceneerror.h"

#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace fbx
{

// A linear search in file order. Null can also mean that the caller's predicate dropped the record
// while reading. The pointer looks into children, so it dies when that vector is changed or
// destroyed.
const Record* Record::child(const char* wanted) const
{
    for (const Record& r : children)
        if (r.name == wanted)
            return &r;
    return nullptr;
}

namespace
{

// A decimal number's integer part, held at int64's ends where it lies past them (a damaged
// file's 1e300 must not convert out of range).
int64_t saturated_integer(double number)
{
    constexpr double limit = 9223372036854775807.0; // 2^63, the first double past int64's range
    // The comparison must include equality: the double here is 2^63 itself, one more than int64_t
    // can hold, and converting it would be undefined.
    if (number >= limit)
        return std::numeric_limits<int64_t>::max();
    if (number <= -limit)
        return std::numeric_limits<int64_t>::min();
    // Truncates toward zero, so 1.5 gives 1. NaN would pass both tests above, so the caller must
    // hand in a finite number.
    return int64_t(number);
}

constexpr char kBinaryMagic[] = "Kaydara FBX Binary  \0\x1a\0"; // 23 bytes with its zeros
constexpr size_t kMagicSize = 23;
// Bounds the recursion of both readers, and with it the stack a nested file can use.
constexpr int kMaxDepth = 64;
// Arrays longer than this are vertex data, which Assimp reads: only matrices are wanted here.
constexpr uint32_t kLargestKeptArray = 64;
// The most a deflated stream can inflate to per byte stored (zlib's own bound, about 1032).
constexpr uint64_t kLargestInflation = 1032;

// Builds the one form of error message both readers use. The call never returns, so code after a
// failed check may rely on the checked condition.
class Refusal
{
public:
    Refusal(const std::string& path) : path_(path) {}
    [[noreturn]] void operator()(const std::string& what) const
    {
        throw SceneError(path_ + ": the FBX records " + what);
    }

private:
    // A reference, not a copy: the path must outlive this object, as it does within parse_records.
    const std::string& path_;
};

// Walks the binary encoding with one offset, `at`, passed by reference down the recursion. End
// offsets in the file count from its first byte, so they compare directly with `at`.
class BinaryReader
{
public:
    BinaryReader(const unsigned char* bytes, size_t size, const Refusal& fail, const RecordLimits& limits,
                 WantedRecord wanted)
        : bytes_(bytes), size_(size), fail_(fail), limits_(limits), wanted_(wanted)
    {
    }

    std::vector<Record> top()
    {
        if (size_ < kMagicSize + 4)
            fail_("end inside the header");
        uint32_t version = 0;
        std::memcpy(&version, bytes_ + kMagicSize, 4);
        // Sets the width of the three header words before any record is read: version 7400 gives 4
        // bytes each and a 13-byte header with the name length, 7500 gives 8 each and 25.
        wide_ = version >= 7500;
        size_t at = kMagicSize + 4;
        std::vector<Record> out;
        // The top level ends with a record of zeros, or the footer after it.
        while (at < size_)
        {
            Record r;
            bool kept = false;
            if (!record(at, size_, 0, "", r, kept))
                break;
            if (kept)
                out.push_back(std::move(r));
        }
        return out;
    }

private:
    uint64_t word(size_t& at, size_t end)
    {
        const size_t width = wide_ ? 8 : 4;
        if (end - at < width)
            fail_("end inside a record header");
        // Starts at zero because a 4-byte word fills just the low half.
        uint64_t value = 0;
        std::memcpy(&value, bytes_ + at, width); // little endian, as the file is
        at += width;
        return value;
    }

    template <typename T> T scalar(size_t& at, size_t end)
    {
        if (end - at < sizeof(T))
            fail_("end inside a property");
        T value;
        std::memcpy(&value, bytes_ + at, sizeof(T));
        at += sizeof(T);
        return value;
    }

    // Reads one record starting at `at` within [at, end); false for the zero record that ends
    // a list. A record the caller does not want is passed over (kept false).
    bool record(size_t& at, size_t end, int depth, const std::string& parent, Record& out, bool& kept)
    {
        if (depth > kMaxDepth)
            fail_("nest deeper than " + std::to_string(kMaxDepth) + " levels");
        // Counts zero records too, but a passed-over record counts once, whatever is nested in it.
        if (++records_ > limits_.records)
            fail_("are more than " + std::to_string(limits_.records));
        // For example, a 4-byte-wide record at offset 27 has its header up to 40; a 7-byte name
        // ends at 47, and one 'I' property of 1 + 4 bytes ends at 52, which is then its end offset
        // if nothing is nested.
        const uint64_t record_end = word(at, end);
        const uint64_t property_count = word(at, end);
        const uint64_t property_bytes = word(at, end);
        if (end - at < 1)
            fail_("end inside a record header");
        const unsigned name_size = bytes_[at++];
        if (record_end == 0 && property_count == 0 && property_bytes == 0 && name_size == 0)
            return false;
        // Its end lies past its own header (the record holds at least that) and within its parent.
        if (record_end < at || record_end > end)
            fail_("hold a record whose end lies outside its parent");
        const size_t stop = size_t(record_end);
        // Compared by subtraction, as stop is already known to be no less than `at`, so the
        // difference cannot wrap.
        if (stop - at < name_size)
            fail_("end inside a record name");
        out.name.assign(reinterpret_cast<const char*>(bytes_ + at), name_size);
        at += name_size;
        if (property_bytes > stop - at)
            fail_("hold a record whose properties run past its end");
        const size_t properties_end = at + size_t(property_bytes);
        kept = wanted_(parent, out.name);
        if (!kept)
        {
            // The jump lands on the next sibling. Nothing inside is looked at, so damage within an
            // unwanted record goes unnoticed.
            at = stop;
            return true;
        }
        // Each property takes at least its type byte: the count is bounded by the bytes.
        if (property_count > property_bytes)
            fail_("hold a record with more properties than bytes");
        // Comes after the count check because the reservation takes memory on the file's word
        // alone.
        out.values.reserve(size_t(property_count));
        for (uint64_t p = 0; p < property_count; ++p)
            out.values.push_back(property(at, properties_end));
        // Moves to the declared end of the properties even if they used fewer bytes, since nested
        // records start there.
        at = properties_end;
        while (at < stop)
        {
            Record child;
            bool child_kept = false;
            if (!record(at, stop, depth + 1, out.name, child, child_kept))
                break;
            if (child_kept)
                out.children.push_back(std::move(child));
        }
        // The declared end decides where the sibling begins, also when a zero record ended the
        // loop earlier.
        at = stop;
        return true;
    }

    // Reads one type byte and its value. Integer types set both integer and number, while 'F' and
    // 'D' return early and leave integer at 0.
    Value property(size_t& at, size_t end)
    {
        Value v;
        const char type = char(scalar<unsigned char>(at, end));
        switch (type)
        {
        case 'Y':
            v.integer = scalar<int16_t>(at, end);
            break;
        case 'C':
            v.integer = scalar<unsigned char>(at, end);
            break;
        case 'I':
            v.integer = scalar<int32_t>(at, end);
            break;
        case 'L':
            v.integer = scalar<int64_t>(at, end);
            break;
        case 'F':
            v.number = scalar<float>(at, end);
            return v;
        case 'D':
            v.number = scalar<double>(at, end);
            return v;
        case 'S':
        case 'R':
        {
            const uint32_t length = scalar<uint32_t>(at, end);
            if (end - at < length)
                fail_("end inside a string");
            v.kind = Value::Kind::text;
            v.text.assign(reinterpret_cast<const char*>(bytes_ + at), length);
            at += length;
            return v;
        }
        case 'f':
        case 'd':
        case 'i':
        case 'l':
        case 'b':
            return array(type, at, end);
        default:
            fail_(std::string("hold a property of unknown type ") + std::to_string(unsigned(uint8_t(type))));
        }
        // A double is exact for integers up to 2^53, so large ids and times must be taken from
        // integer, not number.
        v.number = double(v.integer);
        return v;
    }

    Value array(char type, size_t& at, size_t end)
    {
        const uint32_t count = scalar<uint32_t>(at, end);
        const uint32_t encoding = scalar<uint32_t>(at, end);
        const uint32_t stored = scalar<uint32_t>(at, end);
        if (end - at < stored)
            fail_("end inside an array");
        if (encoding > 1)
            fail_("hold an array of unknown encoding " + std::to_string(encoding));
        // Bytes per element once inflated: 16 elements of type 'd' make 128 bytes, of type 'f' 64.
        const size_t width = type == 'b' ? 1 : (type == 'f' || type == 'i') ? 4 : 8;
        Value v;
        v.kind = Value::Kind::numbers;
        // The claim is checked against the bytes before anything is taken for it: stored plain,
        // an array is exactly its count's bytes; deflated, it cannot inflate to more than
        // zlib's ratio of 1032 to 1 allows.
        const uint64_t claimed = uint64_t(count) * width;
        if (encoding == 0 && claimed != stored)
            fail_("hold an array whose length is not its count");
        if (encoding == 1 && claimed > uint64_t(stored) * kLargestInflation + 64)
            fail_("hold an array that claims " + std::to_string(count) + " elements in " +
                  std::to_string(stored) + " compressed bytes, more than they can hold");
        const unsigned char* data = bytes_ + at;
        at += stored;
        // `at` has already moved past the data, so reading goes on correctly. The caller sees an
        // array value with no numbers, the same as for an empty array.
        if (count > kLargestKeptArray)
            return v;
        // Just the kept arrays count toward the limit, each adding at most 64, and the check comes
        // before the memory is taken.
        elements_ += count;
        if (elements_ > limits_.array_elements)
            fail_("hold more than " + std::to_string(limits_.array_elements) + " array elements");
        std::vector<unsigned char> plain(size_t(count) * width);
        if (encoding == 0)
        {
            if (stored != plain.size())
                fail_("hold an array whose length is not its count");
            if (!plain.empty()) // an empty vector's data() may be null, which memcpy must not see
                std::memcpy(plain.data(), data, plain.size());
        }
        else
        {
            // Goes in as the room available and comes back as the bytes written. Both a stream
            // that is too long and one that is too short are refused.
            uLongf produced = uLongf(plain.size());
            if (uncompress(plain.data(), &produced, data, uLong(stored)) != Z_OK || produced != plain.size())
                fail_("hold a compressed array that does not inflate to its count");
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            // Copied out with memcpy below, so each element gets its own type's bits before being
            // widened to double.
            const unsigned char* e = plain.data() + size_t(i) * width;
            double value = 0;
            if (type == 'd')
                std::memcpy(&value, e, 8);
            else if (type == 'f')
            {
                float f;
                std::memcpy(&f, e, 4);
                value = f;
            }
            else if (type == 'i')
            {
                int32_t n;
                std::memcpy(&n, e, 4);
                value = n;
            }
            else if (type == 'l')
            {
                int64_t n;
                std::memcpy(&n, e, 8);
                value = double(n);
            }
            else
                value = *e;
            v.numbers.push_back(value);
        }
        return v;
    }

    const unsigned char* bytes_;
    size_t size_;
    const Refusal& fail_;
    const RecordLimits& limits_;
    WantedRecord wanted_;
    bool wide_ = false;
    size_t records_ = 0;
    size_t elements_ = 0;
};

// Walks the ASCII encoding with a single cursor, p_, shared by all its methods. list and record
// call each other for each level of braces, and each leaves p_ just after what it consumed.
class TextReader
{
public:
    TextReader(const char* bytes, size_t size, const Refusal& fail, const RecordLimits& limits,
               WantedRecord wanted)
        : p_(bytes), end_(bytes + size), fail_(fail), limits_(limits), wanted_(wanted)
    {
    }

    std::vector<Record> top()
    {
        std::vector<Record> out;
        list(out, 0, false, "", true);
        return out;
    }

private:
    // A comment is skipped up to its newline but not over it. With newlines false the cursor
    // therefore stops there, which is how record() sees that its line has ended.
    void skip_blank(bool newlines)
    {
        while (p_ < end_)
        {
            if (*p_ == ';')
                while (p_ < end_ && *p_ != '\n')
                    ++p_;
            else if (*p_ == ' ' || *p_ == '\t' || *p_ == '\r' || (newlines && *p_ == '\n'))
                ++p_;
            else
                break;
        }
    }

    // Records until '}' (nested) or the end of the text (top level); under a record that is not
    // kept, read through and dropped.
    void list(std::vector<Record>& out, int depth, bool nested, const std::string& parent, bool keep)
    {
        if (depth > kMaxDepth)
            fail_("nest deeper than " + std::to_string(kMaxDepth) + " levels");
        for (;;)
        {
            skip_blank(true);
            if (p_ == end_)
            {
                if (nested)
                    fail_("end before a '}'");
                return;
            }
            if (*p_ == '}')
            {
                if (!nested)
                    fail_("close a '}' that was not opened");
                ++p_;
                return;
            }
            Record r = record(depth, parent, keep);
            // record() returns unwanted records as well, since their text had to be consumed, so
            // the predicate is asked again here before storing.
            if (keep && wanted_(parent, r.name))
                out.push_back(std::move(r));
        }
    }

    // Reads a name, its values and an optional braced list. A closing brace met among the values
    // is left for the enclosing list to consume.
    Record record(int depth, const std::string& parent, bool keep)
    {
        if (++records_ > limits_.records)
            fail_("are more than " + std::to_string(limits_.records));
        Record r;
        const char* name = p_;
        while (p_ < end_ && *p_ != ':' && *p_ != '\n' && *p_ != '{' && *p_ != '}')
            ++p_;
        if (p_ == end_ || *p_ != ':')
            fail_("hold a line that names no record: '" +
                  std::string(name, size_t(std::min<ptrdiff_t>(p_ - name, 40))) + "'");
        r.name.assign(name, size_t(p_ - name));
        // Once false it stays false for the whole subtree, so a record under a dropped parent is
        // never kept.
        keep = keep && wanted_(parent, r.name);
        ++p_;
        skip_blank(false);
        size_t count = 0;
        while (p_ < end_ && *p_ != '\n' && *p_ != '{' && *p_ != '}')
        {
            // A long list is vertex data (see kLargestKeptArray): read past, not kept.
            Value v = value();
            // One value more than the limit is stored, so that a list of 65 or more can be told
            // from one of exactly 64 further down.
            if (keep && ++count <= kLargestKeptArray + 1)
                r.values.push_back(std::move(v));
            skip_blank(false);
            if (p_ < end_ && *p_ == ',')
            {
                ++p_;
                skip_blank(true); // a long list goes on on the next line
            }
        }
        if (p_ < end_ && *p_ == '{')
        {
            ++p_;
            list(r.children, depth + 1, true, r.name, keep);
        }
        // "*N { a: ... }": the array's elements are the values of its "a".
        if (r.values.size() == 1 && r.values[0].kind == Value::Kind::text && !r.values[0].text.empty() &&
            r.values[0].text[0] == '*')
        {
            // Replaces the "*N" text so that callers see the same kind of value as from a binary
            // array. N itself is not compared with the number of elements.
            Value array;
            array.kind = Value::Kind::numbers;
            // Found only if the predicate also accepts "a" under this record's name; otherwise the
            // array comes out empty.
            const Record* a = r.child("a");
            if (a && a->values.size() <= kLargestKeptArray)
                for (const Value& v : a->values)
                    array.numbers.push_back(v.number);
            r.values[0] = array;
        }
        return r;
    }

    // Expects p_ before the end of the text. A quoted string runs to the next quote, with no
    // escapes and possibly across lines.
    Value value()
    {
        Value v;
        if (*p_ == '"')
        {
            const char* start = ++p_;
            while (p_ < end_ && *p_ != '"')
                ++p_;
            if (p_ == end_)
                fail_("end inside a string");
            v.kind = Value::Kind::text;
            v.text.assign(start, size_t(p_ - start));
            ++p_;
            return v;
        }
        const char* start = p_;
        while (p_ < end_ && *p_ != ',' && *p_ != '\n' && *p_ != '\r' && *p_ != '{' && *p_ != '}' &&
               *p_ != ' ' && *p_ != '\t' && *p_ != ';')
            ++p_;
        const std::string token(start, size_t(p_ - start));
        // Reached by a stray comma, for instance two in a row. Without the refusal the cursor
        // would not advance.
        if (token.empty())
            fail_("hold an empty value");
        char* parsed_end = nullptr;
        const double number = std::strtod(token.c_str(), &parsed_end);
        // The whole token must be a finite number; "inf", "nan" or an overflowing 1e999 is kept as
        // text.
        if (parsed_end == token.c_str() + token.size() && std::isfinite(number))
        {
            v.number = number;
            // Parsed again as an integer to keep every digit: 9007199254740993 would become
            // 9007199254740992 through the double. A token such as 1.5 or 1e300 stops strtoll
            // early and takes the truncated or saturated double instead.
            const long long integer = std::strtoll(token.c_str(), &parsed_end, 10);
            v.integer = parsed_end == token.c_str() + token.size() ? integer : saturated_integer(number);
            return v;
        }
        v.kind = Value::Kind::text;
        v.text = token;
        return v;
    }

    const char* p_;
    const char* end_;
    const Refusal& fail_;
    const RecordLimits& limits_;
    WantedRecord wanted_;
    size_t records_ = 0;
};

} // namespace

std::vector<Record> parse_records(const char* bytes, size_t size, const std::string& path,
                                  const RecordLimits& limits, WantedRecord wanted)
{
    // Lives on this stack frame, which outlasts the reader that holds a reference to it.
    const Refusal fail(path);
    if (size >= kMagicSize && std::memcmp(bytes, kBinaryMagic, kMagicSize) == 0)
        return BinaryReader(reinterpret_cast<const unsigned char*>(bytes), size, fail, limits, wanted).top();
    return TextReader(bytes, size, fail, limits, wanted).top();
}

} // namespace fbx
