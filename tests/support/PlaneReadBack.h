// An independent reading of exported brushes: each brush of a .MAP text is
// rebuilt from its plane lines alone (corners where three planes meet inside
// all the others, in double precision), with no part of the import, so that
// tests can check what a brush tool's export reads back as: that every plane
// bounds a face and the volumes are what the tool implies.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace planecheck {

struct D3 {
    double x = 0, y = 0, z = 0;
};
inline D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline D3 operator*(D3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline D3 Cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Length(D3 a) { return std::sqrt(Dot(a, a)); }

struct Plane {
    D3 n;
    double d;
};

// The brushes of a .MAP text, each as the planes of its lines: the normal
// of (p0 - p1) x (p2 - p1) points out of the solid.
inline std::vector<std::vector<Plane>> ReadBrushPlanes(const std::string& text) {
    std::vector<std::vector<Plane>> brushes;
    std::istringstream lines(text);
    std::string line;
    int depth = 0;
    while (std::getline(lines, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        if (line[start] == '{') {
            if (++depth == 2) brushes.emplace_back();
        } else if (line[start] == '}') {
            --depth;
        } else if (line[start] == '(' && depth == 2) {
            D3 p[3];
            const int read =
                std::sscanf(line.c_str() + start, "( %lf %lf %lf ) ( %lf %lf %lf ) ( %lf %lf %lf )", &p[0].x, &p[0].y,
                            &p[0].z, &p[1].x, &p[1].y, &p[1].z, &p[2].x, &p[2].y, &p[2].z);
            EXPECT_EQ(read, 9) << line;
            const D3 n = Cross(p[0] - p[1], p[2] - p[1]);
            const double length = Length(n);
            EXPECT_GT(length, 0.0) << line;
            const D3 unit = n * (1.0 / length);
            brushes.back().push_back({unit, Dot(unit, p[0])});
        }
    }
    return brushes;
}

struct Rebuilt {
    int faces = 0;      // planes that bound a face
    int planes = 0;     // plane lines
    double volume = 0;  // of the solid behind every plane
};

// The solid behind all the planes: its corners are the meeting points of
// three planes that lie behind (or on) every other; each plane's face is
// the corners on it, ordered round their centre; the volume is a third of
// the sum of each face's area times its plane's distance.
inline Rebuilt Rebuild(const std::vector<Plane>& planes) {
    const double tolerance = 1e-3;
    std::vector<D3> corners;
    const size_t n = planes.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            for (size_t k = j + 1; k < n; ++k) {
                const D3 a = planes[i].n, b = planes[j].n, c = planes[k].n;
                const double det = Dot(a, Cross(b, c));
                if (std::fabs(det) < 1e-9) continue;
                const D3 p =
                    (Cross(b, c) * planes[i].d + Cross(c, a) * planes[j].d + Cross(a, b) * planes[k].d) * (1.0 / det);
                bool inside = true;
                for (const Plane& plane : planes) inside = inside && Dot(plane.n, p) - plane.d <= tolerance;
                if (!inside) continue;
                bool known = false;
                for (const D3& q : corners) known = known || Length(p - q) < 1e-4;
                if (!known) corners.push_back(p);
            }
    Rebuilt result;
    result.planes = static_cast<int>(n);
    for (const Plane& plane : planes) {
        std::vector<D3> on;
        for (const D3& p : corners)
            if (std::fabs(Dot(plane.n, p) - plane.d) <= tolerance) on.push_back(p);
        if (on.size() < 3) continue;
        D3 centre;
        for (const D3& p : on) centre = centre + p;
        centre = centre * (1.0 / static_cast<double>(on.size()));
        D3 u = on[0] - centre;
        u = u * (1.0 / Length(u));
        const D3 v = Cross(plane.n, u);
        std::sort(on.begin(), on.end(), [&](const D3& p, const D3& q) {
            return std::atan2(Dot(p - centre, v), Dot(p - centre, u)) <
                   std::atan2(Dot(q - centre, v), Dot(q - centre, u));
        });
        D3 twiceArea;
        for (size_t k = 0; k < on.size(); ++k)
            twiceArea = twiceArea + Cross(on[k] - centre, on[(k + 1) % on.size()] - centre);
        const double area = 0.5 * Length(twiceArea);
        if (area < 1e-6) continue;
        ++result.faces;
        result.volume += area * plane.d / 3.0;
    }
    return result;
}

// The summed volume of rebuilt brushes.
inline double TotalVolume(const std::vector<Rebuilt>& brushes) {
    double sum = 0;
    for (const Rebuilt& brush : brushes) sum += brush.volume;
    return sum;
}

}  // namespace planecheck
