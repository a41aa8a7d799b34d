/*
 * Turns immediate-mode calls into draw commands appended to the caller's list, so what is called
 * later is drawn on top. A label adds up to two commands, its background box and then its text.
 * GuiBehaviour ties a component's place among the UI system's drawers to its enable and disable
 * callbacks.
 */
#include "engine/ui/Gui.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"

#include "engine/ui/internal/TextLayout.h"

namespace engine {

namespace {
UiDrawCommand QuadOver(const Rect& r) {
    UiDrawCommand cmd;
    cmd.Corners = {glm::vec2(r.XMin(), r.YMin()), glm::vec2(r.XMax(), r.YMin()), glm::vec2(r.XMax(), r.YMax()),
                   glm::vec2(r.XMin(), r.YMax())};
    cmd.Bounds = r;
    return cmd;
}
}  // namespace

void Gui::Box(const Rect& pixels, Color color) {
    if (color.A <= 0.f) return;
    UiDrawCommand cmd = QuadOver(pixels);
    cmd.Tint = color;
    _out.push_back(std::move(cmd));
}

void Gui::Label(const Rect& pixels, std::string_view text, const GuiStyle& style) {
    Box(pixels, style.Background);
    std::shared_ptr<Font> font = style.TextFont ? style.TextFont : _defaultFont;
    // The background is already queued here, so a label without text or font still shows its box.
    if (!font || text.empty() || style.TextColor.A <= 0.f) return;
    UiDrawCommand cmd = QuadOver(pixels);
    cmd.Kind = UiDrawKind::Text;
    cmd.Tint = style.TextColor;
    cmd.TextFont = font;
    cmd.FontPixelSize = style.FontSize;
    // Immediate-mode labels are one-liners by default and may spill over their box.
    cmd.Lines = LayoutText(*font, text, pixels, style.FontSize, {style.Alignment, style.WordWrap, false, 1.f});
    if (!cmd.Lines.empty()) _out.push_back(std::move(cmd));
}

void GuiBehaviour::OnEnable() { UiSystem::Of(GetEngine()).AddGuiDrawer(this); }

void GuiBehaviour::OnDisable() {
    // Does nothing when the engine has no UI system, so disabling then is harmless.
    if (auto* ui = GetEngine().GetSystem<UiSystem>()) ui->RemoveGuiDrawer(this);
}

}  // namespace engine
