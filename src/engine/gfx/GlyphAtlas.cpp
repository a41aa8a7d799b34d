/*
 * Packs glyph images onto shelves, rows of fixed height stacked up each page. Allocate rejects
 * impossible sizes, tries the current pages, and resets everything for one more try when they are
 * full.
 */
#include "engine/gfx/GlyphAtlas.h"

namespace engine {

namespace {
constexpr int Spacing = 1;  // empty texels between neighbours (and at the page's low edges)
}

std::optional<GlyphAtlas::Place> GlyphAtlas::Allocate(int width, int height) {
    // The low edge and the gap after the image each take one texel, so the largest side that fits
    // is 1022.
    if (width < 1 || height < 1 || width + 2 * Spacing > PageSide || height + 2 * Spacing > PageSide)
        return std::nullopt;
    if (auto place = TryAllocate(width, height)) return place;
    Reset();
    return TryAllocate(width, height);
}

std::optional<GlyphAtlas::Place> GlyphAtlas::TryAllocate(int width, int height) {
    const int w = width + Spacing, h = height + Spacing;
    // The shelf that wastes the fewest rows; a shelf much taller than the glyph is left alone.
    Shelf* best = nullptr;
    for (Shelf& shelf : _shelves) {
        // A glyph 19 rows high needs h = 20 and accepts shelves of 20 to 27 rows.
        if (shelf.Height < h || shelf.Height > h + h / 4 + 2 || shelf.X + w > PageSide) continue;
        if (!best || shelf.Height < best->Height) best = &shelf;
    }
    if (!best) {
        int page = int(_pages.size()) - 1;
        // New shelves open only on the newest page; earlier pages still fill through the shelves
        // they have.
        if (page < 0 || _pageTop[std::size_t(page)] + h > PageSide) {
            if (int(_pages.size()) >= MaxPages) return std::nullopt;
            _pages.push_back(CoverageTexture::Create(PageSide, PageSide));
            _pages.back()->SetFilter(FilterMode::Bilinear);
            _pageTop.push_back(Spacing);
            page = int(_pages.size()) - 1;
        }
        _shelves.push_back({page, _pageTop[std::size_t(page)], h, Spacing});
        _pageTop[std::size_t(page)] += h;
        best = &_shelves.back();
    }
    Place place{_pages[std::size_t(best->Page)], {best->X, best->Y, width, height}};
    best->X += w;
    return place;
}

void GlyphAtlas::Reset() {
    // A page still referenced by a handed-out Place lives on until that reference goes.
    _pages.clear();
    _shelves.clear();
    _pageTop.clear();
    ++_generation;
}

std::size_t GlyphAtlas::ByteSize() const {
    std::size_t bytes = 0;
    for (const auto& page : _pages) bytes += page->ByteSize();
    return bytes;
}

}  // namespace engine
