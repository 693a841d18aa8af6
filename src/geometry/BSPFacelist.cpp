// The splitter stack of the BSP builder and the leaves' view of it.
#include "geometry/BSP.h"

#include "platform/Services.h"

BSPFacelist::~BSPFacelist() { FreeBSPFaceEntries(allocated); }

void BSPFacelist::Push(Face* face, int32_t side) {
    auto* entry = new BSPFaceEntry;
    entry->face = face;
    entry->side = side;
    entry->below = top;
    entry->nextAllocated = allocated;
    allocated = entry;
    top = entry;
    ++count;
}

void BSPFacelist::Pop() {
    if (!top) {
        ShowError("Popped a NULL stack", "BSPFacelist::Pop()");
        return;
    }
    top = top->below;
    --count;
}

BSPFaceEntry* BSPFacelist::ReleaseEntries() {
    BSPFaceEntry* chain = allocated;
    allocated = nullptr;
    return chain;
}

void FreeBSPFaceEntries(BSPFaceEntry* chain) {
    while (chain) {
        BSPFaceEntry* next = chain->nextAllocated;
        delete chain;
        chain = next;
    }
}

std::vector<const BSPFaceEntry*> LeafEntries(const BSPLeaf& leaf) {
    std::vector<const BSPFaceEntry*> entries;
    entries.reserve(leaf.entryCount > 0 ? static_cast<size_t>(leaf.entryCount) : 0);
    for (const BSPFaceEntry* entry = leaf.newest; entry; entry = entry->below) entries.push_back(entry);
    return {entries.rbegin(), entries.rend()};
}
