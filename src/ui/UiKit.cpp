/*
 * Creates the game objects, components and layout of the screens from a few nested steps. Rect and
 * Fill make bare rectangles; Picture and Label put a graphic on a Rect, and buttons, panels and
 * ribbons are built from those. Dialog combines them into a whole screen: root, backdrop, room,
 * panel and ribbon. The kit keeps only a reference to the sprite source, which must outlive it,
 * and returns plain pointers to what it adds to the scene.
 */
#include "ui/UiKit.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/UiSprites.h"
#include "ui/internal/ScreenFitting.h"
#include "ui/internal/UiSounds.h"

namespace bexmoor {

engine::RectTransform* UiKit::Rect(engine::Transform& parent, const std::string& name, glm::vec2 size,
                                   glm::vec2 position, glm::vec2 anchor) const {
    engine::GameObject* go = parent.GetGameObject().CreateChild<engine::RectTransform>(name);
    auto* rt = static_cast<engine::RectTransform*>(&go->GetTransform());
    // Both anchors share one point, so the size delta is the full size, and the centred pivot
    // makes the position that of the centre.
    rt->SetAnchors(anchor, anchor);
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
}

engine::RectTransform* UiKit::Fill(engine::Transform& parent, const std::string& name) const {
    engine::GameObject* go = parent.GetGameObject().CreateChild<engine::RectTransform>(name);
    auto* rt = static_cast<engine::RectTransform*>(&go->GetTransform());
    rt->Stretch();
    return rt;
}

engine::Image* UiKit::Picture(engine::Transform& parent, const std::string& name, const std::string& sprite,
                              glm::vec2 size, glm::vec2 position, glm::vec2 anchor) const {
    auto* image = Rect(parent, name, size, position, anchor)->GetGameObject().AddComponent<engine::Image>();
    image->Sprite = _sprites.Get(sprite);
    // Slicing keeps the borders from stretching with the size. A sprite that was not found leaves
    // the image type as it was.
    if (image->Sprite && !image->Sprite->Border().IsZero()) image->Type = engine::ImageType::Sliced;
    // Off by default so that decoration on top of a button does not take its presses; MakeButton
    // and Panel switch it back on.
    image->RaycastTarget = false;
    return image;
}

engine::Text* UiKit::Label(engine::Transform& parent, const std::string& name, const std::string& text, float fontSize,
                           engine::Color color, glm::vec2 size, glm::vec2 position, engine::TextAnchor alignment,
                           glm::vec2 anchor) const {
    auto* label = Rect(parent, name, size, position, anchor)->GetGameObject().AddComponent<engine::Text>();
    label->SetText(text);
    label->FontSize = fontSize;
    label->Color = color;
    label->Alignment = alignment;
    label->RaycastTarget = false;
    return label;
}

engine::Text* UiKit::FittedLabel(engine::Transform& parent, const std::string& name, const std::string& text,
                                 float fontSize, engine::Color color, glm::vec2 size, glm::vec2 position,
                                 engine::TextAnchor alignment, glm::vec2 anchor) const {
    engine::Text* label = Label(parent, name, text, fontSize, color, size, position, alignment, anchor);
    // The argument is the smallest size allowed: a 72 unit title may shrink to 28.8.
    label->SetBestFit(fontSize * 0.4f);
    return label;
}

UiButton UiKit::MakeButton(engine::Transform& parent, const std::string& name, const std::string& sprite,
                           const std::string& label, glm::vec2 size, glm::vec2 position, glm::vec2 anchor,
                           float fontSize) const {
    UiButton b;
    b.Image = Picture(parent, name, sprite, size, position, anchor);
    b.Image->RaycastTarget = true;
    b.Button = b.Image->GetGameObject().AddComponent<engine::Button>();
    b.Image->GetGameObject().AddComponent<ClickSound>();
    // Without text, Label stays null, so callers must test it. The text keeps 20 units free at
    // each side and 8 above and below: a 600 x 160 button gets a 560 x 144 label.
    if (!label.empty())
        b.Label =
            FittedLabel(b.Image->GetTransform(), "Label", label, fontSize, palette::Light, size - glm::vec2(40, 16));
    return b;
}

UiButton UiKit::CloseButton(engine::Transform& panel) const {
    // Anchor {1, 0} is the top-right corner, as y grows downward. The centre lies 20 units inside
    // both edges, so the 120 unit button reaches 40 units past each.
    UiButton b = MakeButton(panel, "Close", "icon_close", "", {120, 120}, {-20, 20}, {1.f, 0.f});
    return b;
}

engine::Image* UiKit::Panel(engine::Transform& parent, glm::vec2 size, glm::vec2 position,
                            const std::string& sprite) const {
    engine::Image* panel = Picture(parent, "Panel", sprite, size, position);
    panel->RaycastTarget = true;  // presses on the panel's face do not fall through to the backdrop
    return panel;
}

engine::Image* UiKit::Backdrop(engine::Transform& parent) const {
    auto* image = Fill(parent, "Backdrop")->GetGameObject().AddComponent<engine::Image>();
    image->Color = palette::Backdrop;
    image->RaycastTarget = true;
    image->GetGameObject().AddComponent<ScreenCover>();
    return image;
}

UiDialog UiKit::Dialog(engine::Transform& canvas, const std::string& name, glm::vec2 panelSize,
                       const std::string& title) const {
    engine::RectTransform* root = ScreenRoot(canvas, name);
    // Added before the room, so the panel lies over the dim and gets presses first.
    Backdrop(*root);
    // The room for the panel: the safe area below the counters, with a small edge all round.
    engine::RectTransform* room = Fill(*root, "PanelRoom");
    room->SetAnchors({0.f, 0.f}, {1.f, 1.f});
    // The size cuts 40 off the width and 220 off the height, and the offset moves the centre down
    // by 80. In a root 1920 high the room runs from 190 to 1890, leaving the counters' band above
    // and 30 below.
    room->SetSizeDelta({-40.f, -(CountersBand + 30.f)});
    room->SetAnchoredPosition({0.f, (CountersBand - 30.f) / 2.f});
    engine::Image* panel = Panel(*room, panelSize);
    // The ribbon stands 75 units out of the panel's top edge, a close button 40 out of its side.
    panel->GetGameObject().AddComponent<FitToParent>()->Margin = {40.f, 150.f, 40.f, 0.f};
    // Centred on the panel's top edge, so half of its 150 units stands out. As a child of the
    // panel it scales along with it; a 900 wide panel gets a 740 wide ribbon.
    engine::Image* ribbon =
        Picture(panel->GetTransform(), "TitleRibbon", "button_orange", {panelSize.x - 160, 150}, {0, 0}, {0.5f, 0.f});
    engine::Text* label =
        FittedLabel(ribbon->GetTransform(), "Title", title, 72, palette::Light, {panelSize.x - 200, 130});
    return {root, &panel->GetTransform(), label};
}

engine::RectTransform* UiKit::ScreenRoot(engine::Transform& canvas, const std::string& name) const {
    return Fill(canvas, name);
}

}  // namespace bexmoor
