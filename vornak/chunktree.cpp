/*
 * Lays a block of nested chunks out as one flat node array linked by indices, and checks counted
 * payloads. The root is checked against the block first; then containers come off a pending stack,
 * and each has its direct sub-chunks appended, linked in file order and, where they are containers
 * themselves, pushed in turn. A root that does not fit fails the build, while a framing fault
 * deeper down becomes a finding and costs only the rest of its parent. Header counts of payload
 * chunks are checked last, over the finished array.
 */
#include "vornak/chunktree.h"

#include "vornak/animbytes.h"

int ChunkTree::build(const std::uint8_t* block, std::uint32_t size, bool (*is_container)(std::uint16_t id),
                     FileProblems& problems)
{
    nodes_.clear();
    if (!block || size < 8)
    {
        problems.add(0, -1, "%u bytes: too short for a chunk header (8 bytes)", size);
        return 1;
    }
    ChunkNode root;
    root.size = anim_bytes::get_u32(block);
    root.id = static_cast<std::uint16_t>(block[4] | block[5] << 8);
    root.declared_children = static_cast<std::uint16_t>(block[6] | block[7] << 8);
    // The size counts the header, so 8 is the least; with that held, payload_size() cannot wrap
    // below zero.
    if (root.size < 8 || root.size > size)
    {
        problems.add(0, root.id, "the first chunk claims %u bytes, the file has %u", root.size, size);
        return 1;
    }
    if (root.size < size)
        problems.add(root.size, -1, "%u bytes after the top-level chunk", size - root.size);
    nodes_.add(root);

    // Containers still to be walked; each is walked once, so the work is linear in the file.
    Array<int> pending;
    if (is_container(root.id))
        pending.add(0);
    else if (root.declared_children != 0)
        problems.add(0, root.id, "a payload chunk whose header counts %u sub-chunks", root.declared_children);
    int next = 0;
    while (pending.take_last(next))
        add_children(next, block, is_container, problems, pending);
    // The root is left out here because its count was checked above, and containers because
    // add_children compared theirs.
    for (int i = 0; i < nodes_.count(); ++i)
    {
        const ChunkNode& node = nodes_.at(i);
        if (node.parent >= 0 && !is_container(node.id) && node.declared_children != 0)
            problems.add(node.offset, node.id, "a payload chunk whose header counts %u sub-chunks",
                         node.declared_children);
    }
    return 0;
}

void ChunkTree::add_children(int parent, const std::uint8_t* block, bool (*is_container)(std::uint16_t id),
                             FileProblems& problems, Array<int>& pending)
{
    // Plain copies and index lookups are used throughout, so nothing relies on a node staying in
    // place while nodes_ grows.
    const std::uint32_t start = nodes_.at(parent).payload_offset();
    const std::uint32_t end = nodes_.at(parent).offset + nodes_.at(parent).size;
    const std::uint16_t parent_id = nodes_.at(parent).id;
    std::uint32_t cursor = start;
    int last = -1;
    int found = 0;
    while (cursor < end)
    {
        if (end - cursor < 8)
        {
            problems.add(cursor, parent_id, "%u bytes after the last sub-chunk, too few for a header",
                         end - cursor);
            break;
        }
        ChunkNode child;
        child.offset = cursor;
        child.size = anim_bytes::get_u32(block + cursor);
        child.id = static_cast<std::uint16_t>(block[cursor + 4] | block[cursor + 5] << 8);
        child.declared_children = static_cast<std::uint16_t>(block[cursor + 6] | block[cursor + 7] << 8);
        child.parent = parent;
        // With the parent ending at 100 and the cursor at 80, a size of 20 fits and 21 is refused.
        // The minimum of 8 also makes the cursor move on, so the loop ends.
        if (child.size < 8 || child.size > end - cursor)
        {
            problems.add(cursor, child.id,
                         "size %u does not fit: %u bytes are left in the enclosing chunk %u at offset %u",
                         child.size, end - cursor, parent_id, nodes_.at(parent).offset);
            break;
        }
        int index = nodes_.add(child);
        if (index < 0)
            break;
        if (last < 0)
            nodes_.at(parent).first_child = index;
        else
            nodes_.at(last).next_sibling = index;
        last = index;
        ++found;
        cursor += child.size;
    }
    nodes_.at(parent).child_count = found;
    // This runs after a break as well, so a sub-chunk that does not fit can bring a second finding
    // about the count.
    if (found != nodes_.at(parent).declared_children)
        problems.add(nodes_.at(parent).offset, parent_id, "the header counts %u sub-chunks, %d found",
                     nodes_.at(parent).declared_children, found);
    // The containers among them are walked later; the order of the walks does not matter,
    // each container is walked once.
    for (int child = nodes_.at(parent).first_child; child >= 0; child = nodes_.at(child).next_sibling)
        if (is_container(nodes_.at(child).id))
            pending.add(child);
}

int build_file_tree(ChunkTree& tree, const std::uint8_t* block, std::uint32_t size,
                    bool (*is_container)(std::uint16_t id), std::uint16_t root_id, FileProblems& problems)
{
    if (tree.build(block, size, is_container, problems) != 0)
        return 1;
    if (tree.at(0).id != root_id)
    {
        problems.add(0, tree.at(0).id, "the first chunk is chunk %u, not the file root chunk %u",
                     unsigned{tree.at(0).id}, unsigned{root_id});
        return 1;
    }
    return 0;
}

std::int32_t exact_count(const std::uint8_t* payload, std::uint32_t size, std::uint32_t record)
{
    if (size < 4)
        return -1;
    const std::int32_t count = anim_bytes::get_i32(payload);
    // Dividing the size avoids a product of count and record that could overflow. With 16-byte
    // records, 36 bytes hold 32 after the count, so only a count of 2 passes.
    if (count < 0 || (size - 4) % record != 0 || (size - 4) / record != static_cast<std::uint32_t>(count))
        return -1;
    return count;
}
