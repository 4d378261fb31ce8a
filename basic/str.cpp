/*
 * Implements a string value that shares its text until it is changed. A String holds nothing, a
 * borrowed constant text, or a counted StringGuts record whose buffer it reads from its own start
 * offset, so most copies and cuts at the front need no new buffer. Changes to the characters go
 * through `set_length`, which for a length above zero returns false once the value has a buffer of
 * its own and true when it could not get the room; the caller then fetches `writable()` and fills
 * it. Records and buffers are recycled through common pools, which the destructor of the last live
 * String empties.
 */
#include "basic/str.h"

#include "basic/array.h"
#include "basic/profiler.h"
#include "basic/runtimereporter.h"
#include "basic/strpools.h"
#include "platform/crt.h"

#include <bit>
#include <cstring>

namespace
{

// Profiler sections the String system opens.
constexpr int hash_section = 7;
constexpr int compare_section = 8;

constexpr int class_count = 16;

// Free records and free buffers, last in, first out. They are never destroyed: a String
// destroyed late in the process's exit (another module's static) still finds them, and the
// shutdown at the last String hands everything they hold back to the allocator.
struct Pools
{
    Array<StringGuts*> records;
    Array<char*> buffers[class_count];
};
// A union does not run its member's destructor, so the empty destructor below leaves the arrays
// alive at exit, while the constexpr constructor lets them exist before any static constructor
// runs.
union LivePools
{
    constexpr LivePools() : pools() {}
    ~LivePools() {}
    Pools pools;
};
constinit LivePools g_live_pools;
Array<StringGuts*>& g_record_pool = g_live_pools.pools.records;
Array<char*> (&g_buffer_pools)[class_count] = g_live_pools.pools.buffers;
// Counts String objects, not texts: an empty String or a constant counts as well. The other
// constructors delegate to `String()`, which adds one, and the destructor takes one off.
constinit int g_live_count = 0;

constinit bool g_limit_flag = false;
constinit bool g_guts_error_flag = false;

// The 50 consecutive primes from 31 to 281 that weight the characters of the hash.
constexpr int hash_primes[50] = {31,  37,  41,  43,  47,  53,  59,  61,  67,  71,  73,  79,  83,
                                 89,  97,  101, 103, 107, 109, 113, 127, 131, 137, 139, 149, 151,
                                 157, 163, 167, 173, 179, 181, 191, 193, 197, 199, 211, 223, 227,
                                 229, 233, 239, 241, 251, 257, 263, 269, 271, 277, 281};

// A record arrives with whatever its last user left in it, or as raw memory, so the caller must
// set every field before use.
StringGuts* take_record()
{
    StringGuts* record = nullptr;
    if (g_record_pool.take_last(record))
        return record;
    return static_cast<StringGuts*>(allocate(sizeof(StringGuts)));
}

void return_record(StringGuts* record)
{
    if (g_record_pool.add(record) < 0)
        release(record);
}

StringGuts* make_around(char* buffer, int size)
{
    StringGuts* guts = take_record();
    if (!guts)
        return nullptr;
    bool usable = buffer && size > 0;
    guts->data = usable ? buffer : nullptr;
    guts->end = 0;
    // -1 for no usable buffer: not even the empty text fits, so nothing is ever written.
    guts->capacity = usable ? size - 1 : -1;
    guts->extra_holders = 0;
    guts->flags = StringGuts::fixed_buffer;
    if (usable)
        buffer[0] = '\0';
    return guts;
}

StringGuts* make_empty()
{
    StringGuts* guts = take_record();
    if (!guts)
        return nullptr;
    *guts = StringGuts{nullptr, 0, 0, 0, 0};
    return guts;
}

void destroy_guts(StringGuts* guts)
{
    if (!guts)
        return;
    if (guts->data && !(guts->flags & StringGuts::fixed_buffer))
        string_internal::release_buffer(guts->data, guts->capacity);
    guts->data = nullptr;
    return_record(guts);
}

constexpr StringGutsOps g_ops = {make_around, string_internal::make_guts, make_empty, destroy_guts};

// The last String is gone: everything pooled goes back to the allocator.
void shut_down_pools()
{
    StringGuts* record = nullptr;
    while (g_record_pool.take_last(record))
        release(record);
    g_record_pool.clear();
    for (Array<char*>& pool : g_buffer_pools)
    {
        char* buffer = nullptr;
        while (pool.take_last(buffer))
            release(buffer);
        pool.clear();
    }
}

int min_int(int a, int b)
{
    return a < b ? a : b;
}

} // namespace

namespace string_internal
{

int size_class(int capacity)
{
    // Class k holds buffers of 4 << k bytes. Capacity 10 gives quarter 2, bit width 2 and so 16
    // bytes; capacities 0 to 3 give class 0 with 4 bytes. The largest capacity that passes is
    // 131071, in class 15.
    unsigned quarter = capacity > 0 ? static_cast<unsigned>(capacity) / 4u : 0u;
    int k = static_cast<int>(std::bit_width(quarter));
    if (k >= class_count)
    {
        report_failed_check("StringGuts index is greater than allowed limit", __LINE__, "basic/str",
                            g_limit_flag, RunTimeReporter::warning);
        return -1;
    }
    return k;
}

char* obtain_buffer(int capacity, int& granted)
{
    int k = size_class(capacity);
    if (k < 0)
        return nullptr;
    char* buffer = nullptr;
    if (!g_buffer_pools[k].take_last(buffer))
        buffer = static_cast<char*>(allocate(std::size_t{4} << k));
    // The whole buffer less its terminator is granted, often more than was asked: a request for 10
    // reports 15, which leaves room for later growth in place. On failure `granted` is left
    // untouched.
    if (buffer)
        granted = (4 << k) - 1;
    return buffer;
}

void release_buffer(char* buffer, int capacity)
{
    // The capacity must be the granted one, since it alone names the class: 15 leads back to the
    // 16-byte pool, but 16 would file the same buffer among the 32-byte ones, and its next user
    // could write past the end.
    int k = size_class(capacity);
    if (k < 0 || g_buffer_pools[k].add(buffer) < 0)
        release(buffer);
}

StringGuts* make_guts(int length, int capacity)
{
    if (length < 0)
        length = 0;
    if (capacity < length)
    {
        // The String operations never ask for this; the text still gets room for its length.
        report_failed_check("StringGuts error", __LINE__, "basic/str", g_guts_error_flag,
                            RunTimeReporter::warning);
        capacity = length;
    }
    int granted = 0;
    char* buffer = obtain_buffer(capacity, granted);
    if (!buffer)
        return nullptr;
    StringGuts* guts = take_record();
    if (!guts)
    {
        release_buffer(buffer, granted);
        return nullptr;
    }
    *guts = StringGuts{buffer, length, granted, 0, 0};
    // Only the terminator is written; the characters before it are left for the caller to fill.
    buffer[length] = '\0';
    return guts;
}

} // namespace string_internal

using string_internal::make_guts;

const StringGutsOps& string_guts_ops()
{
    return g_ops;
}

// ---- construction ----

String::String() : ops_(&g_ops), representation_(nullptr), start_(0), flags_(0), hash_(0)
{
    ++g_live_count;
}

String::String(const char* text) : String()
{
    assign(text);
}

String::String(const String& other) : String()
{
    take_share(other);
}

String::String(const String& other, int from) : String()
{
    take_share(other);
    int length = this->length();
    advance_start(from < 0 ? 0 : min_int(from, length));
}

String::~String()
{
    // Clearing comes first because it may put this value's record and buffer into the pools, which
    // the shutdown then empties.
    clear();
    if (--g_live_count == 0)
        shut_down_pools();
}

String String::constant(const char* text)
{
    String value;
    value.assign_constant(text);
    return value;
}

const String& String::empty_constant()
{
    // Built on first use, so it counts in the live count from then until the process ends.
    static const String empty;
    return empty;
}

int String::live_count()
{
    return g_live_count;
}

int String::pooled_buffers(int size_class)
{
    return size_class >= 0 && size_class < class_count ? g_buffer_pools[size_class].count() : 0;
}

int String::pooled_records()
{
    return g_record_pool.count();
}

// ---- representation ----

StringGuts* String::guts() const
{
    // For a constant the representation points at characters, not at a record, so code that needs
    // a record has to come through here and treat null as having none.
    return is_constant() ? nullptr : static_cast<StringGuts*>(representation_);
}

const char* String::text() const
{
    const char* p = chars();
    return p ? p : "";
}

char* String::writable() const
{
    StringGuts* g = guts();
    // Null for a constant too, which keeps a borrowed text from being written. Ask again after
    // each `set_length`, because the buffer may have moved.
    return g && g->data ? g->data + start_ : nullptr;
}

bool String::points_into_buffer(const char* text) const
{
    StringGuts* g = guts();
    if (!g || !g->data || !text)
        return false;
    return text >= g->data && text <= g->data + g->capacity;
}

int String::holders() const
{
    StringGuts* g = guts();
    return g ? g->extra_holders + 1 : 0;
}

int String::capacity() const
{
    StringGuts* g = guts();
    return g ? g->capacity : 0;
}

// Shares the other value's representation; this value has none on entry. A record already
// shared by 255 extra holders (the count is 8 bits) and a caller's fixed buffer are copied
// instead: a fixed buffer belongs to its one user, who may reuse or free it.
void String::take_share(const String& other)
{
    if (!other.representation_)
        return;
    if (other.is_constant())
    {
        representation_ = other.representation_;
        start_ = other.start_;
        flags_ = other.flags_;
        hash_ = other.hash_;
        return;
    }
    StringGuts* g = other.guts();
    if (g->extra_holders == 255 || (g->flags & StringGuts::fixed_buffer))
    {
        // The copy begins at the other's visible text, so this value's start stays 0. If no memory
        // can be had, this value is left empty.
        int length = other.length();
        if (StringGuts* copy = make_guts(length, length))
        {
            if (length > 0)
                std::memcpy(copy->data, other.text(), static_cast<std::size_t>(length));
            representation_ = copy;
            hash_ = other.hash_;
        }
        return;
    }
    ++g->extra_holders;
    representation_ = g;
    start_ = other.start_;
    hash_ = other.hash_;
}

// Moves the start on by n (0 <= n <= length) without copying. A start past 65535 cannot be
// recorded: the rest of the text is then copied into a buffer of this value's own.
void String::advance_start(int n)
{
    flags_ &= static_cast<std::uint8_t>(~hash_valid_flag);
    if (n <= 0)
        return;
    if (start_ + n <= max_start)
    {
        start_ = static_cast<std::uint16_t>(start_ + n);
        return;
    }
    // Reached, for example, with start 65530 and n 6, while n 5 still fits. The copy is made
    // before `clear()`, which may release the buffer it reads from; if it fails, the value ends up
    // empty.
    int rest = length() - n;
    StringGuts* copy = rest > 0 ? make_guts(rest, rest) : nullptr;
    if (copy)
        std::memcpy(copy->data, text() + n, static_cast<std::size_t>(rest));
    clear();
    representation_ = copy;
}

// ---- queries ----

int String::length() const
{
    if (!representation_)
        return 0;
    // A constant has no stored length, so each call scans the text; the loops below take the
    // length once beforehand.
    if (is_constant())
        return static_cast<int>(std::strlen(static_cast<const char*>(representation_) + start_));
    int n = guts()->end - start_;
    return n > 0 ? n : 0;
}

const char* String::chars() const
{
    if (!representation_)
        return nullptr;
    if (is_constant())
        return static_cast<const char*>(representation_) + start_;
    StringGuts* g = guts();
    return g->data ? g->data + start_ : nullptr;
}

char String::char_at(int index) const
{
    int n = length();
    // A negative index counts from the end: with length 5, -1 reads index 4, while -6 stays
    // negative and gives the zero character.
    if (index < 0)
        index += n;
    return index >= 0 && index < n ? text()[index] : '\0';
}

int String::hash() const
{
    if (!representation_)
        return 0;
    if (flags_ & hash_valid_flag)
        return hash_;
    ProfileScope scope(hash_section);
    const char* p = text();
    int n = length();
    std::uint32_t h = 0;
    for (int i = 0; i < n; ++i)
    {
        // Lower-casing makes texts that differ only in case hash alike. The position and the prime
        // make order count: "ab" gives 97 * (1 + 31) + 98 * (2 + 37) = 6926, "ba" gives 6919. The
        // sum is unsigned so that it may wrap.
        std::int32_t c = static_cast<std::int8_t>(platform::win_tolower(p[i]));
        h += static_cast<std::uint32_t>(c * (i + 1)) + static_cast<std::uint32_t>(c * hash_primes[i % 50]);
    }
    hash_ = static_cast<std::int32_t>(h);
    flags_ |= hash_valid_flag;
    return hash_;
}

int String::find(char ch) const
{
    const char* p = text();
    int n = length();
    for (int i = 0; i < n; ++i)
        if (p[i] == ch)
            return i;
    return -1;
}

int String::find_last(char ch) const
{
    return find_last(ch, 0, -1);
}

int String::find_last(char ch, int skip, int count) const
{
    const char* p = text();
    int n = length();
    // A skip of 0 or more leaves out that many characters at the end; a negative one names the
    // index to start from. For length 8, skip 1 starts at 6 and skip -3 at 3.
    int position = skip >= 0 ? n - 1 - skip : -skip;
    if (position > n - 1)
        position = n - 1;
    for (int examined = 0; position >= 0 && (count < 0 || examined < count); --position, ++examined)
        if (p[position] == ch)
            return position;
    return -1;
}

// ---- changes ----

bool String::set_length(int n)
{
    if (n < 0)
        n = 0;
    // Callers change characters after this returns, so the cached hash is dropped even when the
    // length stays the same.
    flags_ &= static_cast<std::uint8_t>(~hash_valid_flag);

    if (is_constant())
    {
        if (n == 0)
        {
            clear();
            return false;
        }
        const char* old = text();
        int keep = min_int(n, length());
        StringGuts* g = make_guts(n, n);
        if (!g)
            return true;
        std::memcpy(g->data, old, static_cast<std::size_t>(keep));
        representation_ = g;
        start_ = 0;
        flags_ = 0;
        return false;
    }

    StringGuts* g = guts();
    if (g && (g->flags & StringGuts::fixed_buffer))
    {
        // A fixed buffer never grows. One of 8 bytes has capacity 7: from start 0 a length of 7
        // fits with its terminator, while 8 is refused and the old text stays.
        if (start_ + n > g->capacity)
            return true;
        g->end = start_ + n;
        g->data[g->end] = '\0';
        return false;
    }

    if (g && g->extra_holders == 0)
    {
        int s = start_;
        if (n == 0)
        {
            g->end = 0;
            if (g->data)
                g->data[0] = '\0';
            start_ = 0;
            return false;
        }
        // The start offset counts against the room. With capacity 15, start 10 and n 6 the sum 16
        // is too much, so the text moves to a buffer sized for 6 alone, at start 0. Reaching the
        // capacity exactly also changes buffers, so a pointer from `chars()` must not be used
        // across this call.
        if (s + n >= g->capacity)
        {
            // The new buffer is obtained before the old one is released, so a failure leaves the
            // text as it was.
            int granted = 0;
            char* buffer = string_internal::obtain_buffer(n, granted);
            if (!buffer)
                return true;
            if (g->data)
            {
                int keep = min_int(g->end - s, n);
                if (keep > 0)
                    std::memcpy(buffer, g->data + s, static_cast<std::size_t>(keep));
                string_internal::release_buffer(g->data, g->capacity);
            }
            g->data = buffer;
            g->capacity = granted;
            start_ = 0;
        }
        else if (s != 0)
        {
            std::memmove(g->data, g->data + s, static_cast<std::size_t>(g->end - s));
            start_ = 0;
        }
        g->end = n;
        g->data[n] = '\0';
        return false;
    }

    // Shared, or no representation at all.
    if (n == 0)
    {
        // Other holders still read the record, so its text is left alone. The result is true
        // because there is no buffer to write, although the text is now empty as asked.
        if (g)
            --g->extra_holders;
        representation_ = nullptr;
        start_ = 0;
        hash_ = 0;
        return true;
    }
    StringGuts* fresh = make_guts(n, n);
    if (!fresh)
        return true;
    if (g)
    {
        // The old text is read before this value gives up its hold. If two values share "abc" and
        // one grows to 4, it gets a record of its own, and the other becomes the sole holder of
        // the old one.
        int keep = min_int(n, length());
        if (keep > 0)
            std::memcpy(fresh->data, text(), static_cast<std::size_t>(keep));
        --g->extra_holders;
    }
    representation_ = fresh;
    start_ = 0;
    return false;
}

void String::clear()
{
    if (StringGuts* g = guts())
    {
        if (g->extra_holders == 0)
            ops_->destroy(g);
        else
            --g->extra_holders;
    }
    representation_ = nullptr;
    start_ = 0;
    hash_ = 0;
    flags_ = 0;
}

void String::assign(const char* text)
{
    if (!text || !*text)
    {
        set_length(0);
        return;
    }
    // A text inside this value's own buffer, as in `s.assign(s.chars() + 2)`, is copied first,
    // because `set_length` may move or release the characters it points at.
    if (points_into_buffer(text))
    {
        const String copy(text);
        assign(copy);
        return;
    }
    std::size_t size = std::strlen(text);
    int n = size > static_cast<std::size_t>(max_length) ? max_length + 1 : static_cast<int>(size);
    if (!set_length(n))
        std::memcpy(writable(), text, static_cast<std::size_t>(n));
}

void String::assign(const String& other)
{
    if (&other == this)
        return;
    if (other.length() == 0)
    {
        if (!other.representation_)
        {
            set_length(0);
            return;
        }
        clear();
        take_share(other);
        return;
    }
    if (!representation_)
    {
        take_share(other);
        return;
    }
    StringGuts* g = guts();
    if (g && (g->flags & StringGuts::fixed_buffer))
    {
        // A value over a fixed buffer copies the text in instead of sharing it, so the result
        // still lands in the caller's buffer. A text that is too long is refused and the old one
        // stays.
        int n = other.length();
        if (!set_length(n))
            std::memcpy(writable(), other.text(), static_cast<std::size_t>(n));
        return;
    }
    // Keep the other's text alive while this value lets go of its own (it may share it).
    const String keep(other);
    clear();
    take_share(keep);
}

void String::assign_constant(const char* text)
{
    if (!text || !*text)
    {
        set_length(0);
        return;
    }
    clear();
    // The text is borrowed, so it must outlive this value and every String that shares it. The
    // cast does not open it to writing: under the flag `guts()` returns null, and `set_length`
    // makes a copy before a change.
    representation_ = const_cast<char*>(text);
    flags_ = constant_flag;
    start_ = 0;
    hash_ = 0;
}

void String::use_buffer(char* buffer, int size)
{
    clear();
    representation_ = ops_->make_around(buffer, size);
}

void String::append(const char* text)
{
    if (!text || !*text)
        return;
    if (points_into_buffer(text))
    {
        const String copy(text);
        append(copy);
        return;
    }
    std::size_t size = std::strlen(text);
    int old = length();
    // Past the limit set_length reports and refuses; clamping keeps the sum in range.
    int n = size > static_cast<std::size_t>(max_length) ? max_length + 1 : static_cast<int>(size);
    if (!set_length(old + n))
        std::memcpy(writable() + old, text, static_cast<std::size_t>(n));
}

void String::append(const String& other)
{
    append_part(other, -1);
}

void String::append(char ch)
{
    if (ch == '\0')
        return;
    int old = length();
    if (!set_length(old + 1))
        writable()[old] = ch;
}

void String::append_part(const String& other, int count)
{
    if (count == 0)
        return;
    int n = other.length();
    if (count > 0 && count < n)
        n = count;
    if (n == 0)
        return;
    // A copy keeps the other's text where it is while this value's buffer may move.
    const String keep(other);
    // This also makes `s.append(s)` work: on a shared record `keep` counts as another holder, so
    // `set_length` builds a fresh buffer and the source stays unchanged.
    int old = length();
    if (!set_length(old + n))
        std::memcpy(writable() + old, keep.text(), static_cast<std::size_t>(n));
}

void String::append_line_feed()
{
    append('\n');
}

void String::set_char_at(int index, char ch)
{
    int n = length();
    if (index < 0 || index >= n)
        return;
    if (ch == '\0')
    {
        set_length(index);
        return;
    }
    // The length stays the same; the call is made to get a buffer that can be written without
    // changing other holders, and to drop the cached hash.
    if (!set_length(n))
        writable()[index] = ch;
}

void String::to_upper()
{
    int n = length();
    if (n == 0 || set_length(n))
        return;
    char* p = writable();
    for (int i = 0; i < n; ++i)
        p[i] = platform::win_toupper(p[i]);
}

void String::truncate(int n)
{
    if (n >= 0 && n < length())
        set_length(n);
}

void String::trim_trailing(char ch)
{
    const char* p = text();
    int n = length();
    int keep = n;
    while (keep > 0 && p[keep - 1] == ch)
        --keep;
    if (keep != n)
        set_length(keep);
}

void String::trim_leading(char ch)
{
    const char* p = text();
    int n = length();
    int run = 0;
    while (run < n && p[run] == ch)
        ++run;
    advance_start(run);
}

void String::trim(char ch)
{
    // The trailing side goes first because its `set_length` may bring the text to the front of a
    // buffer. In the other order it would have to move the text again to undo the start offset
    // just set.
    trim_trailing(ch);
    trim_leading(ch);
}

void String::skip(int n)
{
    if (n < 0)
        n = 0;
    advance_start(min_int(n, length()));
}

void String::drop_first()
{
    if (length() > 0)
        advance_start(1);
}

void String::cut_at_line_feed()
{
    int position = find_last('\n');
    if (position >= 0)
        set_length(position);
}

// ---- sub-strings ----

String String::from_last_char(char ch) const
{
    int position = find_last(ch);
    if (position < 0)
        return String(empty_constant());
    return String(*this, position);
}

void String::copy_first(String& target, int count) const
{
    copy_range_into(target, 0, count);
}

void String::copy_range_into(String& target, int from, int count) const
{
    int n = length();
    if (from < 0)
        from = 0;
    if (from >= n)
    {
        target.clear();
        return;
    }
    // Compared with n - from, because from + count could overflow. With length 10, from 7 and
    // count 5, three characters are copied.
    if (count < 0 || count > n - from)
        count = n - from;
    String part;
    if (count > 0 && !part.set_length(count))
        std::memcpy(part.writable(), text() + from, static_cast<std::size_t>(count));
    target.assign(part);
}

String String::extension() const
{
    int position = find_last('.');
    if (position < 0)
        return String(empty_constant());
    return String(*this, position + 1);
}

void String::remove_extension()
{
    // The last character is skipped, so "file." stays as it is, while "a.b." is cut at the earlier
    // dot and becomes "a".
    int position = find_last('.', 1, -1);
    if (position >= 0)
        set_length(position);
}

// ---- comparison ----

bool String::equals(const String& other) const
{
    ProfileScope scope(compare_section);
    if ((flags_ & hash_valid_flag) && (other.flags_ & hash_valid_flag))
        return hash_ == other.hash_;
    if (representation_ == other.representation_ && start_ == other.start_)
        return true;
    if (representation_ && other.representation_)
        return platform::win_stricmp(text(), other.text()) == 0;
    return length() == 0 && other.length() == 0;
}

bool String::equals(const char* text) const
{
    bool other_empty = !text || !*text;
    if (length() == 0 || other_empty)
        return length() == 0 && other_empty;
    return platform::win_stricmp(this->text(), text) == 0;
}

bool String::same_text_nocase(const String& other, int count) const
{
    if (representation_ == other.representation_ && start_ == other.start_)
        return true;
    if (length() == 0 || other.length() == 0)
        return length() == 0 && other.length() == 0;
    if (count < 0)
        return platform::win_stricmp(text(), other.text()) == 0;
    return platform::win_strnicmp(text(), other.text(), static_cast<unsigned>(count)) == 0;
}

bool String::equals_hashed(const String& other) const
{
    // The hashes are taken through `hash`, which recomputes a cached value left stale by a
    // change, so two different texts never pass on an old hash.
    if (length() > 0 && other.length() > 0 && hash() != other.hash())
        return false;
    // Equal hashes do not prove equal texts, so the text still decides.
    return same_text_nocase(other, -1);
}

// ---- concatenation ----

String operator+(const String& left, const String& right)
{
    int a = left.length();
    int b = right.length();
    if (a == 0)
        return String(right);
    if (b == 0)
        return String(left);
    // Over the limit make_guts reports and makes nothing: the result stays empty.
    String result;
    if (StringGuts* g = make_guts(a + b, a + b))
    {
        std::memcpy(g->data, left.text(), static_cast<std::size_t>(a));
        std::memcpy(g->data + a, right.text(), static_cast<std::size_t>(b));
        // `make_guts` has already set the length and the terminator, and `result` holds nothing to
        // let go of, so the record is handed over directly.
        result.representation_ = g;
    }
    return result;
}

// The text side takes part as a constant; a result that would be nothing but that text is
// copied, so it never borrows a caller's buffer beyond the call.
String operator+(const char* left, const String& right)
{
    if (right.length() == 0)
        return String(left);
    return String::constant(left) + right;
}

String operator+(const String& left, const char* right)
{
    if (left.length() == 0)
        return String(right);
    return left + String::constant(right);
}

// ---- input ----

bool String::read_line(std::FILE* stream)
{
    char line[1024];
    // A line of more than 1023 characters arrives in pieces over several calls. When nothing more
    // can be read, the value keeps its old text.
    if (!stream || !std::fgets(line, sizeof line, stream))
        return false;
    std::size_t n = std::strlen(line);
    if (n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n')
    {
        line[n - 2] = '\n';
        line[n - 1] = '\0';
    }
    assign(line);
    return true;
}
