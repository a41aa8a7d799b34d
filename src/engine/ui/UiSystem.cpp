#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Screen.h"
#include "engine/gfx/SpriteBatch.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Gui.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

UiSystem& UiSystem::Of(Engine& engine) {
    if (auto* ui = engine.GetSystem<UiSystem>()) return *ui;
    // The systems the UI pass uses are made now, together: adding a system later, from inside a
    // frame's pass over the systems, would change the list being walked.
    Screen::Of(engine);
    SpriteBatch::Of(engine);
    InputSystem& input = InputSystem::Of(engine);
    UiSystem& ui = engine.AddSystem<UiSystem>(engine);
    input.SetUiRaycaster(&ui._raycaster);
    return ui;
}

void UiSystem::RegisterCanvas(Canvas* canvas) {
    for (const auto& e : _canvases)
        if (e.Target == canvas) return;
    _canvases.push_back({canvas, ++_sequence});
}

void UiSystem::UnregisterCanvas(Canvas* canvas) {
    std::erase_if(_canvases, [canvas](const Entry& e) { return e.Target == canvas || !e.Target; });
}

std::vector<Canvas*> UiSystem::CanvasesInDrawOrder() const {
    std::vector<const Entry*> live;
    for (const auto& e : _canvases) {
        Canvas* c = e.Target.Get();
        if (c && !c->IsDestroyed() && c->IsActiveAndEnabled() && c->IsRootCanvas() &&
            dynamic_cast<RectTransform*>(&c->GetTransform()))
            live.push_back(&e);
    }
    std::stable_sort(live.begin(), live.end(), [](const Entry* a, const Entry* b) {
        auto key = [](const Entry* e) {
            const Canvas* c = e->Target.Get();
            return std::make_tuple(c->GetRenderMode() == RenderMode::ScreenSpaceOverlay ? 1 : 0, c->SortingOrder(),
                                   e->Sequence);
        };
        return key(a) < key(b);
    });
    std::vector<Canvas*> out;
    for (const Entry* e : live) out.push_back(e->Target.Get());
    return out;
}

void UiSystem::UpdateLayout() {
    _visible.clear();
    Screen& screen = Screen::Of(_engine);
    glm::vec2 size{float(screen.Width()), float(screen.Height())};
    for (Canvas* canvas : CanvasesInDrawOrder()) {
        if (auto* scaler = canvas->GetComponent<CanvasScaler>(); scaler && scaler->IsEnabled()) scaler->Apply(size);
        canvas->FitScreen(screen.Width(), screen.Height());
        GameObject& root = canvas->GetGameObject();
        Transform* parent = root.GetTransform().Parent();
        glm::mat4 parentWorld = parent ? parent->LocalToWorldMatrix() : glm::mat4(1.f);
        Visit(root, parentWorld, CanvasGroup::State{}, *canvas);
    }
}

void UiSystem::Visit(GameObject& object, const glm::mat4& parentWorld, CanvasGroup::State groups, Canvas& canvas) {
    if (!object.ActiveSelf() || object.IsDestroyed()) return;
    Transform& t = object.GetTransform();
    auto* rt = dynamic_cast<RectTransform*>(&t);
    if (rt && &object != &canvas.GetGameObject()) {
        RectTransform* parentRect = rt->ParentRect();
        rt->ApplyLayout(parentRect ? parentRect->LocalRect() : Rect{});
    }
    glm::mat4 world = parentWorld * t.LocalMatrix();
    for (auto* group : object.GetComponents<CanvasGroup>())
        if (group->IsEnabled()) groups = group->Apply(groups);
    // A group places its children before they take their positions from their anchors.
    for (auto* layout : object.GetComponents<LayoutGroup>())
        if (layout->IsEnabled() && rt) layout->Arrange();
    if (rt)
        for (auto* g : object.GetComponents<Graphic>())
            if (g->IsEnabled()) _visible.push_back({g, &canvas, world, groups});
    // Children may be added or removed by nothing here, but index access keeps this safe anyway.
    const auto& children = object.Children();
    for (std::size_t i = 0; i < children.size(); ++i) Visit(*children[i], world, groups, canvas);
}

UiDrawList UiSystem::BuildDrawList() {
    UpdateLayout();
    UiDrawList list;
    for (const auto& v : _visible) {
        Graphic* g = v.Target.Get();
        if (!g || g->IsDestroyed()) continue;
        GraphicContext context;
        context.LocalToScreen = v.LocalToScreen;
        context.Alpha = v.Groups.Alpha;
        context.PixelScale = glm::length(glm::vec2(v.LocalToScreen[1]));
        if (context.Alpha <= 0.f) continue;
        try {
            g->Populate(context, list);
        } catch (...) {
            _engine.ReportUnhandledError(std::current_exception());
        }
    }
    Gui gui(list, DefaultFont());
    for (IGuiDrawer* drawer : _engine.FindObjectsOfType<IGuiDrawer>()) {
        auto* component = dynamic_cast<Component*>(drawer);
        if (component && (!component->IsActiveAndEnabled() || component->IsDestroyed())) continue;
        try {
            drawer->OnGUI(gui);
        } catch (...) {
            _engine.ReportUnhandledError(std::current_exception());
        }
    }
    return list;
}

void UiSystem::Submit(const UiDrawList& list, SpriteBatch& batch) {
    for (const auto& cmd : list) {
        switch (cmd.Kind) {
            case UiDrawKind::Quad:
                if (cmd.Sprite)
                    batch.DrawSprite(*cmd.Sprite, cmd.Bounds, cmd.Tint);
                else
                    batch.DrawRect(cmd.Bounds, cmd.Tint);
                break;
            case UiDrawKind::Sliced:
                batch.DrawNineSlice(*cmd.Sprite, cmd.Bounds, cmd.Tint, cmd.SliceScale);
                break;
            case UiDrawKind::Text:
                if (!cmd.TextFont) break;
                for (const auto& line : cmd.Lines)
                    batch.DrawTextLine(*cmd.TextFont, line.Text, line.Baseline, cmd.FontPixelSize, cmd.Tint);
                break;
        }
    }
}

std::shared_ptr<Font> UiSystem::DefaultFont() {
    if (!_fontTried) {
        _fontTried = true;
        _defaultFont = Font::LoadDefault();
    }
    return _defaultFont;
}

void UiSystem::OnRender(Engine&) {
    if (_canvases.empty() && !DrawsIntoSpriteBatch) return;
    UiDrawList list = BuildDrawList();
    if (DrawsIntoSpriteBatch && !list.empty()) Submit(list, SpriteBatch::Of(_engine));
}

void UiSystem::OnShutdown(Engine&) {
    if (auto* input = _engine.GetSystem<InputSystem>(); input && input->UiRaycaster() == &_raycaster)
        input->SetUiRaycaster(nullptr);
    _canvases.clear();
    _visible.clear();
}

}  // namespace engine
