/*
 * Builds reference list 0 for a slice and then reorders it by the slice's commands.
 * H264D_InitRefLists sorts the marked views, short-term before long-term, and pads the list;
 * H264D_ModifyRefList expects that list and moves the named pictures forward one by one. Entries
 * are pointers to slot views, so two entries are the same picture exactly when their pointers are
 * equal.
 */
#include "h264/pictures/ref_lists.h"

#include <algorithm>

namespace zt
{
namespace
{

using enum H264RefMark;

/// The views with one mark and one structure, in the order of clauses 8.2.4.2.1 and 8.2.4.2.2.
class CCandidates
{
public:
    CCandidates(H264RefMark mark, uint32_t fields, const H264CurrentPicture& current,
                std::span<const H264FrameStore> stores)
    {
        for (const H264FrameStore& store : stores)
        {
            const H264PictureRecord& view = ViewOf(*store.pstFrame, fields);
            // Short-term views rank by negated FrameNumWrap, so the latest comes first, while
            // long-term views rank by ascending index. The rank has 64 bits so that it can hold
            // both an unsigned index and a negated number.
            if (view.eMark == mark)
                Insert({&view, mark == LongTerm ? store.u32LongTermFrameIdx : -int64_t{store.FrameNumWrap(current)}});
        }
    }

    size_t Count() const { return m_count; }
    const H264PictureRecord* operator[](size_t index) const { return m_entries[index].view; }

private:
    struct Entry
    {
        const H264PictureRecord* view;
        int64_t rank; ///< lowest first
    };

    void Insert(const Entry& entry)
    {
        // Insertion keeps the entries sorted at every step, and those of equal rank stay in store
        // order.
        size_t position = m_count++;
        for (; position > 0 && m_entries[position - 1].rank > entry.rank; --position)
            m_entries[position] = m_entries[position - 1];
        m_entries[position] = entry;
    }

    std::array<Entry, kMaxRefFrames> m_entries{};
    size_t m_count = 0;
};

void BuildFrameRefList(H264RefMark mark, const H264CurrentPicture& current, std::span<const H264FrameStore> stores,
                       H264RefList& list, size_t& length)
{
    const CCandidates frames(mark, kBothFields, current, stores);
    for (size_t i = 0; i < frames.Count(); ++i)
        list[length++] = frames[i];
}

/// Clause 8.2.4.2.5: the parities alternate, the current one first, for as long as both have fields left.
void H264D_BuildFieldRefList(H264RefMark mark, const H264CurrentPicture& current,
                             std::span<const H264FrameStore> stores, H264RefList& list, size_t& length)
{
    // Each parity is sorted by itself, so a frame with just one marked field leaves no gap. Two
    // fields of the current parity and one of the other give same, opposite, same.
    const CCandidates same(mark, current.Fields(), current, stores);
    const CCandidates opposite(mark, current.Fields() ^ kBothFields, current, stores);
    for (size_t i = 0; i < std::max(same.Count(), opposite.Count()); ++i)
    {
        if (i < same.Count())
            list[length++] = same[i];
        if (i < opposite.Count())
            list[length++] = opposite[i];
    }
}

/// Clause 8.2.4.3.1: moves picNumPred by a command's difference and returns the PicNum that it then stands for.
uint32_t NextPicNum(const H264ListModification& command, const H264CurrentPicture& current, uint32_t& picNumPred)
{
    // Fields are numbered at twice the rate of frames, so their range is twice as large.
    const uint32_t maxPicNum = current.u32MaxFrameNum * (current.IsField() ? 2 : 1);
    const uint32_t difference = command.u32Value + 1;
    // The prediction stays within 0 to maxPicNum - 1, and it is this value, not the returned one,
    // that the next command starts from. With maxPicNum 16 and both the prediction and CurrPicNum
    // at 2, subtracting 5 gives 13; as that is above 2, the result is 13 - 16 = -3, held as an
    // unsigned number.
    picNumPred =
        (command.u32Idc == H264ListModification::kAdd ? picNumPred + difference : picNumPred - difference) % maxPicNum;
    return picNumPred > H264D_CurrPicNum(current) ? picNumPred - maxPicNum : picNumPred;
}

/// Puts a picture in front of `tail` and closes the gap where it stood before.
void MoveToFront(const H264PictureRecord* picture, std::span<const H264PictureRecord*> tail)
{
    // The shift drops the last entry, which is why the caller passes one more than is active.
    // Moving C to the front of A B C D plus a spare gives C A B C D, and the loop then closes up
    // to C A B D.
    std::shift_right(tail.begin(), tail.end(), 1);
    tail.front() = picture;
    size_t kept = 1;
    for (const H264PictureRecord* entry : tail.subspan(1))
    {
        if (entry != picture)
            tail[kept++] = entry;
    }
}

} // namespace

bool H264D_InitRefLists(const H264SliceHeader& header, const H264CurrentPicture& current,
                        std::span<const H264FrameStore> stores, H264RefList& list)
{
    const auto append = current.IsField() ? H264D_BuildFieldRefList : BuildFrameRefList;
    size_t length = 0;
    append(ShortTerm, current, stores, list, length);
    append(LongTerm, current, stores, list, length);
    if (length == 0)
        return false;

    // Filling from the smaller of the two counts also overwrites the first entry beyond the active
    // ones, which H264D_ModifyRefList uses as its spare.
    std::ranges::fill(std::span(list).subspan(std::min<size_t>(length, header.u32RefCountL0)), list.front());
    return true;
}

void H264D_ModifyRefList(const H264SliceHeader& header, const H264CurrentPicture& current,
                         std::span<H264FrameStore> stores, H264RefList& list)
{
    uint32_t picNumPred = H264D_CurrPicNum(current);
    uint32_t refIdx = 0;
    // The prediction carries over from one short-term command to the next, even if a command finds
    // no picture. Long-term commands leave it alone.
    for (const H264ListModification& command : std::span(header.astModifications).first(header.u32ModificationCount))
    {
        H264StoredPicture reference{};
        if (command.u32Idc == H264ListModification::kLongTerm)
            reference = H264D_FindReference(LongTerm, command.u32Value, current, stores);
        else if (command.u32Idc < H264ListModification::kLongTerm)
            reference = H264D_FindReference(ShortTerm, NextPicNum(command, current, picNumPred), current, stores);

        // The index advances only when a picture is found, so a skipped command leaves no hole,
        // and pictures already placed are outside the tail.
        if (reference && refIdx < header.u32RefCountL0)
        {
            // The list is one entry longer while it is being modified.
            const auto tail = std::span(list).first(header.u32RefCountL0 + 1).subspan(refIdx++);
            MoveToFront(&ViewOf(*reference.pstStore->pstFrame, reference.u32Fields), tail);
        }
    }
}

} // namespace zt
