#pragma once
// The storage, growth and bounds check shared by Array, SimpleArray and ObjectArray; each
// of those headers fixes the kind and adds its own operations.
//
// Layout: storage pointer, count (int32), capacity (int32), growth step (int8, -1 for
// doubling), flags (bit 7: auto-size, the count follows the capacity when the array grows).
//
// The slot count of the storage is the array's capacity: storage is always made and
// released with the capacity it was made for, so slots are destroyed without a count kept
// in the storage itself.
#include "basic/alloc.h"
#include "basic/arraycheck.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

template <class T, ArrayKind Kind> class ArrayCore
{
    static_assert(alignof(T) <= alloc_alignment, "array elements must be aligned to 8 bytes or less");

public:
    static constexpr std::uint8_t auto_size_flag = 0x80;

    constexpr ArrayCore() = default;
    ~ArrayCore() { clear(); }
    ArrayCore(const ArrayCore&) = delete;
    ArrayCore& operator=(const ArrayCore&) = delete;

    // Releases the storage and makes `capacity` slots with growth `step` (negative: doubling;
    // steps above 127 are kept at 127, the field is 8 bits). Returns 0, or 1 when the
    // storage cannot be made (the array is then empty).
    int init(int capacity, int step)
    {
        clear();
        step_ = static_cast<std::int8_t>(step < 0 ? -1 : (step > 127 ? 127 : step));
        if (capacity > 0)
        {
            T* storage = make_storage(capacity);
            if (!storage)
                return 1;
            storage_ = storage;
            capacity_ = capacity;
        }
        return 0;
    }

    // Releases everything; the step goes back to doubling.
    void clear()
    {
        release_storage(storage_, capacity_);
        storage_ = nullptr;
        count_ = 0;
        capacity_ = 0;
        step_ = -1;
        flags_ = 0;
    }

    // Count 0; the storage stays for refilling.
    void reset() { count_ = 0; }

    int count() const { return count_; }
    int capacity() const { return capacity_; }
    int step() const { return step_; }
    bool auto_size() const { return (flags_ & auto_size_flag) != 0; }
    T* data() { return storage_; }
    const T* data() const { return storage_; }

    // The slot at `index`, checked against the capacity (not the count: a slot past the count
    // but inside the storage is handed out with whatever it holds). A bad index is reported;
    // the result is then a spare slot outside the array, reset to a default value on every
    // bad access, so neither reading nor writing it touches memory outside the storage.
    T& at(int index)
    {
        if (index < 0 || index >= capacity_)
            return bad_index(__LINE__);
        return storage_[index];
    }
    const T& at(int index) const { return const_cast<ArrayCore*>(this)->at(index); }
    T& operator[](int index) { return at(index); }
    const T& operator[](int index) const { return at(index); }

    // Grows by `step` slots (negative: the capacity, or 4 when empty; 0: nothing). Returns 0,
    // or 1 when the new storage cannot be made (the array is then unchanged).
    int grow(int step)
    {
        if (step == 0)
            return 0;
        if (step < 0)
            step = capacity_ > 0 ? capacity_ : 4;
        std::int64_t wanted = static_cast<std::int64_t>(capacity_) + step;
        if (wanted > 0x7FFFFFFF)
            return 1;
        int capacity = static_cast<int>(wanted);
        T* storage = make_storage(capacity);
        if (!storage)
            return 1;
        if (storage_ && count_ > 0)
        {
            if constexpr (Kind == ArrayKind::object)
            {
                for (int i = 0; i < count_; ++i)
                    storage[i] = storage_[i];
            }
            else
            {
                std::memcpy(static_cast<void*>(storage), static_cast<const void*>(storage_),
                            static_cast<std::size_t>(count_) * sizeof(T));
            }
        }
        release_storage(storage_, capacity_);
        storage_ = storage;
        capacity_ = capacity;
        if (auto_size())
            count_ = capacity_;
        return 0;
    }

    // Makes room for `n` slots: grows by the larger of the step (the capacity when doubling)
    // and what is missing. Returns 0, or 1 when the storage cannot be made.
    int reserve(int n)
    {
        if (n <= capacity_)
            return 0;
        int step = step_ < 0 ? capacity_ : step_;
        int missing = n - capacity_;
        return grow(step > missing ? step : missing);
    }

    // Makes `index` valid and the count at least index + 1. Returns 0, or 1 when the room
    // cannot be made (the count then stops at the capacity).
    int ensure(int index)
    {
        int status = 0;
        if (capacity_ < index + 1)
            status = reserve(index + 1);
        int wanted = index + 1 < capacity_ ? index + 1 : capacity_;
        if (count_ < wanted)
            count_ = wanted;
        return status;
    }

    // An array of `size` slots whose count is `size`; with auto-size the count keeps
    // following the capacity as it grows.
    int create(int size, bool auto_size)
    {
        int status = init(size, -1);
        if (auto_size)
            flags_ |= auto_size_flag;
        if (size > 0)
            status |= ensure(size - 1);
        return status;
    }

    // Takes the last element off (the pools use the arrays as stacks). False when empty.
    bool take_last(T& out)
    {
        if (count_ <= 0)
            return false;
        --count_;
        out = storage_[count_];
        return true;
    }

protected:
    // The index of a new slot at the end (the count before the call), growing when full, or
    // -1 when the array is full and cannot grow (step 0, or no memory): that is reported as a
    // bad index and nothing is written. With auto-size the growth has already set the count to
    // the new capacity, and the new element goes to the first added slot, inside the storage.
    int append_slot()
    {
        int index = count_;
        if (count_ >= capacity_)
            grow(step_);
        if (index >= capacity_)
        {
            bool& flag = array_site_flags(Kind).add;
            if (!flag)
                report_array_index_out_of_bounds(Kind, __LINE__, flag);
            return -1;
        }
        if (count_ <= index)
            count_ = index + 1;
        return index;
    }

    int remove_value(const T& value)
    {
        for (int i = 0; i < count_; ++i)
        {
            if (storage_[i] == value)
            {
                std::memmove(static_cast<void*>(storage_ + i), static_cast<const void*>(storage_ + i + 1),
                             static_cast<std::size_t>(count_ - i - 1) * sizeof(T));
                return --count_;
            }
        }
        return count_;
    }

    int assign_bitwise(const ArrayCore& other)
    {
        if (&other == this)
            return 0;
        if (capacity_ < other.capacity_ && reserve(other.capacity_) != 0)
            return 1;
        count_ = other.count_;
        if (count_ > 0)
            std::memcpy(static_cast<void*>(storage_), static_cast<const void*>(other.storage_),
                        static_cast<std::size_t>(count_) * sizeof(T));
        return 0;
    }

private:
    static T* make_storage(int capacity)
    {
        std::size_t bytes = static_cast<std::size_t>(capacity) * sizeof(T);
        T* storage = static_cast<T*>(allocate(bytes));
        if (!storage)
            return nullptr;
        if constexpr (Kind == ArrayKind::simple)
            std::memset(static_cast<void*>(storage), 0, bytes);
        else
            for (int i = 0; i < capacity; ++i)
                new (storage + i) T();
        return storage;
    }

    static void release_storage(T* storage, int capacity)
    {
        if (!storage)
            return;
        if constexpr (Kind != ArrayKind::simple && !std::is_trivially_destructible_v<T>)
            for (int i = 0; i < capacity; ++i)
                storage[i].~T();
        release(storage);
    }

    T& bad_index(int line)
    {
        bool& flag = array_site_flags(Kind).at;
        if (!flag)
            report_array_index_out_of_bounds(Kind, line, flag);
        if constexpr (Kind == ArrayKind::simple)
        {
            alignas(T) static unsigned char spare[sizeof(T)];
            std::memset(spare, 0, sizeof spare);
            return *reinterpret_cast<T*>(spare);
        }
        else
        {
            static T spare;
            spare = T();
            return spare;
        }
    }

    T* storage_ = nullptr;
    std::int32_t count_ = 0;
    std::int32_t capacity_ = 0;
    std::int8_t step_ = -1;
    std::uint8_t flags_ = 0;
};
