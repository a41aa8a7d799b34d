#pragma once
// Graphic: the base of everything the UI draws (Image, Text). A graphic lives on an object with a
// RectTransform and fills its rectangle; it takes pointer ray casts unless RaycastTarget is off.
//
// The UI pass keeps each graphic's draw commands and asks it to populate again only when its
// state key changed: its place on the screen and opacity, its colours, and what its kind adds
// (AddContentKey). A kind that adds nothing is populated every frame.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/gfx/Color.h"
#include "engine/ui/StateKey.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

class RectTransform;

// What the UI pass knows about a graphic's place when it asks it to draw.
struct GraphicContext {
    glm::mat4 LocalToScreen{1.f};  // the graphic's local space to screen pixels
    float Alpha = 1.f;             // the combined opacity of its canvas groups
    float PixelScale = 1.f;        // pixels per local unit (vertical)
};

class Graphic : public Component {
public:
    // Both tell the UI pass that the tree's UI components changed.
    Graphic();
    ~Graphic() override;

    // Multiplies the picture (white shows it as it is).
    engine::Color Color = engine::Color::White();
    // Whether the graphic takes pointer ray casts (and so blocks what lies underneath).
    bool RaycastTarget = true;

    RectTransform& GetRectTransform() const;
    // The tint a Button puts on top of Color for its state (normal, pressed, disabled).
    void SetStateTint(engine::Color tint) { _stateTint = tint; }
    engine::Color StateTint() const { return _stateTint; }
    // Whether the pointer at a screen point hits this graphic (its rectangle by default).
    virtual bool HitTest(glm::vec2 screenPoint) const;
    // The size the graphic would like in local units (a sprite's size, a text's extent).
    virtual glm::vec2 PreferredSize() const;
    // Appends the graphic's draw commands.
    virtual void Populate(const GraphicContext& context, UiDrawList& out) const = 0;
    // For the UI pass: the commands Populate gives for `context`, kept from the last call while
    // the state key is the same. Populate's exceptions pass through (nothing is kept then).
    const UiDrawList& RetainedCommands(const GraphicContext& context) const;
    // How many times RetainedCommands had to populate.
    std::uint64_t PopulateCount() const { return _populateCount; }

    void Awake() override;

protected:
    // Adds every value besides the context and the colours that Populate reads; true when the
    // commands may be kept while they stay the same. By default false: populated every frame.
    virtual bool AddContentKey(StateKey& key) const;
    // Color x StateTint x group alpha.
    engine::Color FinalColor(float alpha) const;
    // Fills the geometry fields of `cmd` from the local rectangle `r`.
    static void SetQuad(UiDrawCommand& cmd, const GraphicContext& context, const Rect& r);

private:
    engine::Color _stateTint = engine::Color::White();
    mutable UiDrawList _retained;
    mutable std::uint64_t _retainedKey = 0;
    mutable bool _retainedValid = false;
    mutable std::uint64_t _populateCount = 0;
};

}  // namespace engine
