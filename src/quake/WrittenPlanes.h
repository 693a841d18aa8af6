// The planes the .MAP export has written so far, found again by their exact
// equation or by a nearby normal, so that faces of touching brushes are
// written as one plane.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "quake/PlaneSearch.h"

class WrittenPlanes {
public:
    struct Match {
        LatticePlane plane;
        IntPoint points[3];
        float deviation = INFINITY;
    };

    // Keeps a plane written for a face of solid `object` through `points`.
    void Add(const LatticePlane& plane, const IntPoint points[3], int32_t object);

    // The written plane of another solid that holds the face best, among
    // those with a normal near the face's, with its points in the order for
    // the face's side.
    Match Nearby(const FaceShape& shape, const SolidWork& work) const;

    // The points written for this exact plane (either side) by another
    // solid, in the order for `plane`'s side.
    bool Exact(const LatticePlane& plane, int32_t object, IntPoint points[3]) const;

private:
    struct Entry {
        LatticePlane plane;
        IntPoint points[3];
        int32_t object = 0;
    };
    struct Key {
        int64_t n[3];
        int64_t d;
        bool operator==(const Key& o) const;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };

    // The sides of written planes that share one normal, exactly: their
    // distances in order (equal ones in the order written), each with its
    // entry; ~i stands for plane i turned round.
    struct Group {
        int64_t normal[3];
        std::vector<std::pair<int64_t, int32_t>> byDist;
    };

    static Key Canonical(const LatticePlane& plane);
    static void Oriented(const Entry& entry, bool reversed, IntPoint points[3]);
    void AddSide(const LatticePlane& side, int32_t signedIndex);

    std::vector<Entry> planes_;
    std::unordered_map<Key, int32_t, KeyHash> exact_;
    std::vector<Group> groups_;
    std::unordered_map<Key, int32_t, KeyHash> groupOf_;  // by normal (d 0)
    // Cells of the unit normal, each with the groups whose normal is in it.
    std::unordered_map<int64_t, std::vector<int32_t>> cells_;
};
