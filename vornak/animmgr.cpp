#include "vornak/animmgr.h"

#include "basic/chunkreader.h"
#include "basic/mappedfile.h"
#include "basic/processobjects.h"
#include "basic/runtimereporter.h"
#include "platform/debugoutput.h"
#include "vornak/animbytes.h"
#include "vornak/animobj.h"

#include <cmath>

namespace
{

constexpr std::uint16_t root_chunk = 0;
constexpr std::uint16_t bone_chunk = 8;
constexpr std::uint16_t box_chunk = 10;
constexpr std::uint32_t box_record_size = 24;

// The reporter's identification of the invalid-file check.
constexpr int invalid_file_line = 116;
bool g_invalid_file_reported = false;

String& message()
{
    static String text;
    return text;
}

AnimManager* g_manager = nullptr;

void make_manager()
{
    g_manager = new AnimManager;
}

void destroy_manager()
{
    delete g_manager;
    g_manager = nullptr;
}

} // namespace

const String& anim_manager_message()
{
    return message();
}

AnimManager* anim_manager()
{
    return g_manager;
}

void fill_anim_manager_slot()
{
    set_process_slot(ProcessSlot::anim_manager, &make_manager, &destroy_manager);
}

AnimManager::~AnimManager()
{
    for (int slot = 0; slot < trees_.count(); ++slot)
    {
        delete trees_.at(slot);
        if (BoxList* list = boxes_.at(slot))
        {
            for (int i = 0; i < list->boxes.count(); ++i)
                delete list->boxes.at(i);
            delete list;
        }
    }
}

int AnimManager::add_animation(const String& name, int looping)
{
    // Room first in every array, so a failure leaves them all as they were and aligned.
    int wanted = trees_.count() + 1;
    if (trees_.reserve(wanted) || durations_.reserve(wanted) || slice_counts_.reserve(wanted) ||
        looping_.reserve(wanted) || names_.reserve(wanted) || boxes_.reserve(wanted))
        return -1;
    durations_.add(0);
    slice_counts_.add(0);
    looping_.add(looping != 0);
    names_.add(name);
    boxes_.add(nullptr);
    return trees_.add(nullptr);
}

void AnimManager::request_load(int slot)
{
    queue_.add(slot);
}

void AnimManager::load_requested(int max)
{
    int n = max < queue_.count() ? max : queue_.count();
    if (n <= 0)
        return;
    for (int i = 0; i < n; ++i)
        load(queue_.at(i));
    // The rest moves to the front, keeping its order.
    int rest = queue_.count() - n;
    std::int32_t* queued = queue_.data();
    for (int i = 0; i < rest; ++i)
        queued[i] = queued[n + i];
    queue_.reset();
    if (rest > 0)
        queue_.ensure(rest - 1);
}

int AnimManager::load(int slot)
{
    if (!exists(slot) || names_.at(slot).is_empty())
        return 0;
    MappedFile file;
    const void* view = file.open_read(names_.at(slot), true);
    if (!view)
    {
        String& text = message();
        text = names_.at(slot);
        text.append(" animation was not found.\n");
        platform::output_debug_string(text.chars());
        finish(slot, nullptr);
        return 1;
    }
    return load_block(slot, view, static_cast<std::uint32_t>(file.size()));
}

int AnimManager::load_block(int slot, const void* block, std::uint32_t size)
{
    if (!exists(slot) || names_.at(slot).is_empty())
        return 0;
    AnimObj* tree = nullptr;
    int status = read_chunks(slot, static_cast<const std::uint8_t*>(block), size, tree);
    if (status != 0)
        report_invalid(slot);
    finish(slot, tree);
    return status;
}

int AnimManager::read_chunks(int slot, const std::uint8_t* block, std::uint32_t size, AnimObj*& tree)
{
    ChunkReader reader;
    // Not even a first chunk that fits the block (an empty or truncated file).
    if (reader.open(block, size) != 0)
        return 1;
    int status = 0;
    // Where the next sub-chunk of the current chunk 0 should begin: when the reader finds no
    // further sub-chunk but the chunk goes on, it refused one whose size does not fit.
    const std::uint8_t* consumed_to = reader.data();
    for (int steps = 1;; ++steps)
    {
        bool stop = false;
        bool stuck = false; // the reader cannot move: every further step would be the same
        const std::uint16_t id = reader.id();
        if (id == root_chunk)
        {
            if (reader.enter())
            {
                consumed_to = reader.data();
            }
            else
            {
                if (consumed_to != reader.data() + reader.data_size())
                    status = 1;
                stop = true;
            }
        }
        else if (id == bone_chunk || id == box_chunk)
        {
            const std::uint8_t* end = reader.data() + reader.data_size();
            if (id == box_chunk)
            {
                status |= read_boxes(slot, reader.data(), reader.data_size());
            }
            else if (!tree)
            {
                tree = new AnimObj;
                status |= tree ? tree->read(reader) : 1;
            }
            // Only the first bone tree of a file is used; later ones are passed over.
            if (reader.leave())
                consumed_to = end;
            else
                stuck = true; // a first chunk other than chunk 0
        }
        else
        {
            stuck = true; // an identifier this file may not hold
        }
        if (stuck)
            steps = step_limit + 1;
        if (steps > step_limit)
        {
            status = 1;
            stop = true;
        }
        if (stop)
            break;
    }
    reader.leave();
    return status;
}

int AnimManager::read_boxes(int slot, const std::uint8_t* payload, std::uint32_t size)
{
    std::int32_t count = size >= 4 ? anim_bytes::get_i32(payload) : -1;
    if (!anim_bytes::count_fits(count, size, box_record_size))
        return 1;
    if (count == 0)
        return 0;
    BoxList*& list = boxes_.at(slot);
    if (!list)
        list = new BoxList;
    if (!list || list->boxes.reserve(list->boxes.count() + count) != 0)
        return 1;
    for (std::int32_t k = 0; k < count; ++k)
    {
        const std::uint8_t* record = payload + 4 + std::size_t(k) * box_record_size;
        AnimBox* box = new AnimBox;
        if (!box)
            return 1;
        float half_squares = 0;
        for (int i = 0; i < 3; ++i)
        {
            box->position[i] = anim_bytes::get_f32(record + 4 * i);
            box->size[i] = anim_bytes::get_f32(record + 12 + 4 * i);
            float half = box->size[i] * 0.5f;
            half_squares += half * half;
        }
        box->radius = std::sqrt(half_squares);
        list->boxes.add(box);
    }
    return 0;
}

void AnimManager::report_invalid(int slot)
{
    String& text = message();
    text = names_.at(slot);
    text.append("Invalid Animation File");
    // Raised as an error, the level of the loader's own check.
    if (!g_invalid_file_reported &&
        run_time_reporter().report(text, invalid_file_line, String::constant("vornak/animmgr"),
                                   g_invalid_file_reported, RunTimeReporter::error) == 1)
        platform::debug_break();
}

namespace
{

// (duration * 3 + 3) / 200 in unsigned arithmetic, as the engine counts slices. Past
// 1,431,655,764 ms (about 16.5 days) the 32-bit product wraps and the count would fall back
// towards 0; it is taken in 64 bits instead, which agrees everywhere below that, and a
// negative duration (key times summed from negative durations) has no slices.
std::int32_t slices_for(std::int32_t duration)
{
    const std::uint64_t milliseconds = duration > 0 ? static_cast<std::uint64_t>(duration) : 0;
    return static_cast<std::int32_t>((milliseconds * 3u + 3u) / 200u);
}

} // namespace

void AnimManager::finish(int slot, AnimObj* tree)
{
    trees_.at(slot) = tree;
    std::int32_t length = no_tree_duration;
    if (tree)
    {
        Array<AnimKey>& keys = tree->keys();
        int n = keys.count();
        length = n > 0 ? keys.at(n - 1).time : 0;
        if (!looping_.at(slot) && length != 0)
        {
            // Each key carries the time of the sample after it, so the key before the last
            // ends the one-shot animation; before a lone key lies the first sample, at 0.
            length = n >= 2 ? keys.at(n - 2).time : 0;
            keys.at(n - 1).time = length;
        }
    }
    durations_.at(slot) = length;
    slice_counts_.at(slot) = slices_for(length);
    names_.at(slot).clear();
}

std::int32_t AnimManager::duration(int slot) const
{
    return exists(slot) ? durations_.at(slot) : 0;
}

std::int32_t AnimManager::slice_count(int slot) const
{
    return exists(slot) ? slice_counts_.at(slot) : 0;
}

const AnimObj* AnimManager::tree(int slot) const
{
    return exists(slot) ? trees_.at(slot) : nullptr;
}

bool AnimManager::looping(int slot) const
{
    return exists(slot) && looping_.at(slot);
}

const String& AnimManager::name(int slot) const
{
    return exists(slot) ? names_.at(slot) : String::empty_constant();
}

int AnimManager::box_count(int slot) const
{
    const BoxList* list = exists(slot) ? boxes_.at(slot) : nullptr;
    return list ? list->boxes.count() : 0;
}

const AnimBox* AnimManager::box(int slot, int index) const
{
    const BoxList* list = exists(slot) ? boxes_.at(slot) : nullptr;
    if (!list || index < 0 || index >= list->boxes.count())
        return nullptr;
    return list->boxes.at(index);
}

int AnimManager::queued(int index) const
{
    return index >= 0 && index < queue_.count() ? queue_.at(index) : -1;
}
