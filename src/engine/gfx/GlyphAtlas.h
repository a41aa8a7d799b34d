#pragma once
// GlyphAtlas: where a font keeps the glyph images it has drawn - every pixel size and every
// label in one set of coverage pages (CoverageTexture, PageSide x PageSide texels, one byte each).
// Places are handed out by a shelf packer: a glyph goes on the lowest shelf it fits (a shelf a
// little taller than the glyph at most), or opens a new shelf; a full page opens the next. When
// MaxPages are full the atlas starts again empty (the texts on screen then draw their glyphs
// anew) rather than grow without bound. Places keep a texel of space on every side, so a filtered
// read at a glyph's edge never picks up its neighbour.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/gfx/CoverageTexture.h"
#include "engine/gfx/Rect.h"

namespace engine {

class GlyphAtlas {
public:
    static constexpr int PageSide = 1024;
    static constexpr int MaxPages = 4;

    struct Place {
        std::shared_ptr<CoverageTexture> Page;
        RectInt Texels;  // on the page, rows from the bottom
    };

    // A place for a width x height image (both at least 1); none when it could never fit a page.
    // When every page is full, Reset() runs first and the place is on a fresh page.
    std::optional<Place> Allocate(int width, int height);
    // Drops every page and place; the generation moves on.
    void Reset();
    // Moves on whenever places were dropped, so a holder of places can tell they are stale.
    std::uint64_t Generation() const { return _generation; }
    const std::vector<std::shared_ptr<CoverageTexture>>& Pages() const { return _pages; }
    // Texel bytes held on the CPU (the GPU copies take as many again).
    std::size_t ByteSize() const;

private:
    struct Shelf {
        int Page = 0;
        int Y = 0;       // bottom row
        int Height = 0;  // rows, the spacing included
        int X = 0;       // the next free column
    };
    std::optional<Place> TryAllocate(int width, int height);

    std::vector<std::shared_ptr<CoverageTexture>> _pages;
    std::vector<Shelf> _shelves;
    std::vector<int> _pageTop;  // per page: the first row no shelf holds
    std::uint64_t _generation = 0;
};

}  // namespace engine
