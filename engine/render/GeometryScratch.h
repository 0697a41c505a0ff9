#pragma once
// Renderers that build their triangles each draw (particles, trails) share one buffer: drawing is
// one renderer after another and the device copies what it is given. Each renderer makes room for
// its largest draw when it is made, so drawing never grows the buffer.
#include "engine/render/RenderTypes.h"
#include <cstddef>
#include <vector>

namespace td {

struct GeometryScratch {
    std::vector<Vertex> verts;
    std::vector<int> indices;

    static GeometryScratch& Shared() {
        static GeometryScratch s;
        return s;
    }
    void Reserve(std::size_t vertices, std::size_t indexCount) {
        if (verts.capacity() < vertices) verts.reserve(vertices);
        if (indices.capacity() < indexCount) indices.reserve(indexCount);
    }
};

} // namespace td
