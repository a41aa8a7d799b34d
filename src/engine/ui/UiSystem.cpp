/*
 * Turns the trees of root canvases into draw commands, doing work only for what changed.
 * UpdateLayout rebuilds or checks the flattened plans, fits the canvases to the screen and lays
 * out the nodes; VisibleGraphics then fills its list from those plans on demand. VisitCommands
 * runs both steps and hands the commands to a callback, which either copies them (BuildDrawList)
 * or sends them to the sprite batch (OnRender). Two static revision counters, shared by every
 * instance, tell a pass whether structure or layout moved since the last one. Plans hold raw
 * object and component pointers, so they must be matched or rebuilt before they are walked.
 */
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
    // The input system keeps a pointer to a member of this system, so OnShutdown has to take it
    // back.
    input.SetUiRaycaster(&ui._raycaster);
    return ui;
}

void UiSystem::RegisterCanvas(Canvas* canvas) {
    for (const auto& e : _canvases)
        if (e.Target == canvas) return;
    // Unregistering drops the entry, so a canvas registered again gets a higher number and draws
    // above others with the same mode and sorting order.
    _canvases.push_back({canvas, ++_sequence});
}

void UiSystem::UnregisterCanvas(Canvas* canvas) {
    // Entries whose canvas is already gone are swept out on the same occasion.
    std::erase_if(_canvases, [canvas](const Entry& e) { return e.Target == canvas || !e.Target; });
}

std::vector<Canvas*> UiSystem::CanvasesInDrawOrder() const {
    std::vector<const Entry*> live;
    for (const auto& e : _canvases) {
        Canvas* c = e.Target.Get();
        // Nested canvases are left out because Flatten walks the root's whole tree and reaches
        // their objects there.
        if (c && !c->IsDestroyed() && c->IsActiveAndEnabled() && c->IsRootCanvas() &&
            dynamic_cast<RectTransform*>(&c->GetTransform()))
            live.push_back(&e);
    }
    std::stable_sort(live.begin(), live.end(), [](const Entry* a, const Entry* b) {
        auto key = [](const Entry* e) {
            const Canvas* c = e->Target.Get();
            // Compared left to right: an overlay canvas with sorting order -5 gives (1, -5, n) and
            // still draws after a camera canvas with order 10, which gives (0, 10, n). Equal
            // orders fall back to registration order.
            return std::make_tuple(c->GetRenderMode() == RenderMode::ScreenSpaceOverlay ? 1 : 0, c->SortingOrder(),
                                   e->Sequence);
        };
        return key(a) < key(b);
    });
    std::vector<Canvas*> out;
    for (const Entry* e : live) out.push_back(e->Target.Get());
    return out;
}

namespace {
// Joins the settings of an object's layout groups into one flat list, so Matches can find a
// changed field by comparing two vectors.
std::vector<float> SettingsOf(const std::vector<LayoutGroup*>& layouts) {
    std::vector<float> out;
    for (auto* layout : layouts) {
        auto part = layout->ArrangeSettings();
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}
}  // namespace

// Appends the object and its descendants in pre-order, so a subtree is the contiguous range from
// its index up to End. A root with children A (holding A1) and B gets indices 0, 1, 2, 3 and the
// End values 4 for root, 3 for A, 3 for A1, 4 for B. Inactive objects are included, so switching
// one on needs no rebuild.
void UiSystem::Flatten(GameObject& object, int parent, std::vector<PlanNode>& out) {
    const int index = int(out.size());
    out.emplace_back();
    {
        PlanNode& node = out.back();
        node.Object = &object;
        node.Rect = dynamic_cast<RectTransform*>(&object.GetTransform());
        node.Parent = parent;
        node.WasActive = object.ActiveSelf() && !object.IsDestroyed();
        node.Groups = object.GetComponents<CanvasGroup>();
        node.Layouts = object.GetComponents<LayoutGroup>();
        node.Graphics = object.GetComponents<Graphic>();
        node.LayoutSettings = SettingsOf(node.Layouts);
    }
    for (const auto& child : object.Children()) Flatten(*child, index, out);
    // Indexed afresh, since the recursive calls may have reallocated the vector and left an
    // earlier reference dangling.
    out[std::size_t(index)].End = int(out.size());
}

// A false result can leave flags and settings half updated; the caller then throws the plans away
// and builds new ones.
bool UiSystem::Matches(Plan& plan, std::vector<char>& changed) {
    auto& nodes = plan.Nodes;
    changed.assign(nodes.size(), 0);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        PlanNode& node = nodes[i];
        // Children are compared by address before any of them is read, so a freed child is
        // noticed through its parent's list and never touched.
        std::size_t k = i + 1;
        for (const auto& child : node.Object->Children()) {
            if (k >= std::size_t(node.End) || nodes[k].Object != child.get()) return false;
            k = std::size_t(nodes[k].End);
        }
        // The loop above catches added, replaced or reordered children; stopping short of End
        // means that one was removed from the tail.
        if (k != std::size_t(node.End)) return false;
        const bool active = node.Object->ActiveSelf() && !node.Object->IsDestroyed();
        if (active != node.WasActive) {
            node.WasActive = active;
            changed[i] = 1;
        }
        if (!node.Layouts.empty()) {
            std::vector<float> settings = SettingsOf(node.Layouts);
            if (settings != node.LayoutSettings) {
                node.LayoutSettings = std::move(settings);
                // Marking the rectangle dirty makes LayOut visit this node, where its groups
                // arrange again.
                if (node.Rect) node.Rect->SetLayoutDirty();
            }
        }
    }
    return true;
}

void UiSystem::LayOut(Plan& plan, const std::vector<char>& changed) {
    auto& nodes = plan.Nodes;
    const std::size_t n = nodes.size();
    // What must be visited: dirty rectangles, objects switched on or off (their parent arranges
    // again) and everything above them.
    std::vector<char> dirty(n, 0), below(n, 0), placed(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (nodes[i].Rect && nodes[i].Rect->IsLayoutDirty()) dirty[i] = 1;
        if (changed[i]) {
            dirty[i] = 1;
            if (nodes[i].Parent >= 0) dirty[std::size_t(nodes[i].Parent)] = 1;
        }
    }
    // Parents come before their children in the plan, so one backward sweep carries the mark up to
    // the root. With root 0, panel 1 and a dirty label 2, step 2 marks the panel and step 1 marks
    // the root.
    for (std::size_t i = n; i-- > 1;)
        if ((dirty[i] || below[i]) && nodes[i].Parent >= 0) below[std::size_t(nodes[i].Parent)] = 1;
    for (std::size_t i = 0; i < n;) {
        PlanNode& node = nodes[i];
        const bool parentPlaced = node.Parent >= 0 && placed[std::size_t(node.Parent)];
        // Read live: a layout group above may just have moved this child.
        const bool own = dirty[i] || (node.Rect && node.Rect->IsLayoutDirty());
        // Jumping to End skips the whole subtree, either because it is switched off or because
        // nothing in it or above it needs placing.
        if (!node.WasActive || (!own && !parentPlaced && !below[i])) {
            i = std::size_t(node.End);
            continue;
        }
        // A node visited only for something below it keeps its own place, yet its layout groups
        // still arrange again. Its other children are then skipped unless they are dirty
        // themselves.
        placed[i] = own || parentPlaced;
        if (node.Rect) {
            // The root is left out: its rectangle comes from FitScreen, not from anchors in a
            // parent.
            if (placed[i] && i > 0) {
                RectTransform* parentRect = node.Rect->ParentRect();
                node.Rect->ApplyLayout(parentRect ? parentRect->LocalRect() : Rect{});
            }
            // A group places its children before they take their positions from their anchors.
            for (auto* layout : node.Layouts)
                if (layout->IsEnabled()) layout->Arrange();
            node.Rect->ClearLayoutDirty();
        }
        ++i;
    }
}

// Walks the plan forward, so a parent's matrix and group state are ready before its children read
// them.
void UiSystem::Collect(Plan& plan) {
    Canvas& canvas = *plan.Root;
    auto& nodes = plan.Nodes;
    // Kept between passes: a frame's pass allocates nothing for them.
    std::vector<glm::mat4>& world = _worldScratch;
    std::vector<CanvasGroup::State>& groups = _groupScratch;
    // Entries of skipped inactive nodes may hold values from an earlier canvas or pass. They are
    // not read, because the descendants are skipped too.
    world.resize(nodes.size());
    groups.resize(nodes.size());
    for (std::size_t i = 0; i < nodes.size();) {
        PlanNode& node = nodes[i];
        if (!node.WasActive) {
            i = std::size_t(node.End);
            continue;
        }
        Transform& t = node.Object->GetTransform();
        glm::mat4 parentWorld(1.f);
        CanvasGroup::State state{};
        if (node.Parent >= 0) {
            parentWorld = world[std::size_t(node.Parent)];
            state = groups[std::size_t(node.Parent)];
        } else if (Transform* parent = t.Parent()) {
            // The canvas object may itself sit under another transform, which the plan does not
            // contain.
            parentWorld = parent->LocalToWorldMatrix();
        }
        world[i] = parentWorld * t.LocalMatrix();
        for (auto* group : node.Groups)
            if (group->IsEnabled()) state = group->Apply(state);
        groups[i] = state;
        // A plain Transform still passes its matrix and group state on to its children, but
        // graphics on it are not recorded.
        if (node.Rect)
            for (auto* g : node.Graphics)
                if (g->IsEnabled() && !g->IsDestroyed()) _visible.push_back({g, &canvas, world[i], state});
        ++i;
    }
}

void UiSystem::UpdateLayout() {
    _collected = false;
    Screen& screen = Screen::Of(_engine);
    const glm::ivec2 size{screen.Width(), screen.Height()};
    std::vector<Canvas*> canvases = CanvasesInDrawOrder();
    // The built revision starts at 0 and the counter at 1, so the first call builds the plans.
    bool rebuild = _builtStructure != s_structureRevision || canvases.size() != _plans.size();
    for (std::size_t i = 0; !rebuild && i < canvases.size(); ++i) rebuild = _plans[i].Root.Get() != canvases[i];
    std::vector<std::vector<char>> changed(canvases.size());
    // Matches reads component pointers kept in the plan, so it runs only after the structure
    // revision and the list of roots have proved unchanged.
    for (std::size_t i = 0; !rebuild && i < canvases.size(); ++i) rebuild = !Matches(_plans[i], changed[i]);
    if (rebuild) {
        _plans.clear();
        for (Canvas* canvas : canvases) {
            Plan plan;
            plan.Root = canvas;
            Flatten(canvas->GetGameObject(), -1, plan.Nodes);
            _plans.push_back(std::move(plan));
        }
        // A new plan lays everything out once: siblings may have changed places, which no
        // rectangle's own flag tells.
        for (std::size_t i = 0; i < canvases.size(); ++i) changed[i].assign(_plans[i].Nodes.size(), 1);
        _builtStructure = s_structureRevision;
        ++_planBuilds;
    }
    bool anyChanged = false;
    for (const auto& c : changed) anyChanged = anyChanged || std::find(c.begin(), c.end(), 1) != c.end();
    const bool resized = size != _screenSize;
    for (Canvas* canvas : canvases) {
        // The factor is kept to compare after the scaler ran: a new scale changes the canvas
        // rectangle even when the screen size stays the same.
        const float before = canvas->ScaleFactor();
        if (auto* scaler = canvas->GetComponent<CanvasScaler>(); scaler && scaler->IsEnabled())
            scaler->Apply(glm::vec2(size));
        if (resized || rebuild || canvas->ScaleFactor() != before) canvas->FitScreen(size.x, size.y);
    }
    _screenSize = size;
    if (rebuild || anyChanged || _laidOut != s_layoutRevision) {
        for (std::size_t i = 0; i < _plans.size(); ++i) LayOut(_plans[i], changed[i]);
        ++_layoutPasses;
        // Read after the passes, so revisions raised while groups move their children do not
        // trigger another pass next time.
        _laidOut = s_layoutRevision;
    }
}

// The plans follow canvas drawing order, so collecting them one after another gives a
// back-to-front list. The returned reference is to a member that is refilled after the next
// UpdateLayout.
const std::vector<UiSystem::VisibleGraphic>& UiSystem::VisibleGraphics() {
    if (!_collected) {
        _visible.clear();
        for (auto& plan : _plans) Collect(plan);
        _collected = true;
    }
    return _visible;
}

template <typename Use>
void UiSystem::VisitCommands(Use&& use) {
    UpdateLayout();
    for (const auto& v : VisibleGraphics()) {
        Graphic* g = v.Target.Get();
        if (!g || g->IsDestroyed()) continue;
        GraphicContext context;
        context.LocalToScreen = v.LocalToScreen;
        context.Alpha = v.Groups.Alpha;
        // The second matrix column is the local Y axis on screen, and its length is the pixels per
        // local unit. A scale of 2 turned by 90 degrees gives the column (-2, 0), hence 2.
        context.PixelScale = glm::length(glm::vec2(v.LocalToScreen[1]));
        if (context.Alpha <= 0.f) continue;
        // An exception costs one graphic its drawing; it is reported and the loop goes on.
        try {
            use(g->RetainedCommands(context));
        } catch (...) {
            _engine.ReportUnhandledError(std::current_exception());
        }
    }
    // Leaving here also keeps the default font from being loaded when nothing draws in immediate
    // mode.
    if (_guiDrawers.empty()) return;
    // The immediate-mode pass draws anew every frame.
    _guiList.clear();
    Gui gui(_guiList, DefaultFont());
    // A copy: a drawer may switch drawers on or off while it draws.
    for (const auto& ref : std::vector(_guiDrawers)) {
        Component* component = ref.Get();
        if (!component || !component->IsActiveAndEnabled() || component->IsDestroyed()) continue;
        auto* drawer = dynamic_cast<IGuiDrawer*>(component);
        if (!drawer) continue;
        try {
            drawer->OnGUI(gui);
        } catch (...) {
            _engine.ReportUnhandledError(std::current_exception());
        }
    }
    // Handed over last, so immediate-mode drawing lies over every canvas. Commands a drawer added
    // before it threw are still in the list.
    use(_guiList);
}

UiDrawList UiSystem::BuildDrawList() {
    UiDrawList list;
    VisitCommands([&list](const UiDrawList& part) { list.insert(list.end(), part.begin(), part.end()); });
    return list;
}

void UiSystem::AddGuiDrawer(Component* drawer) {
    for (const auto& d : _guiDrawers)
        if (d.Get() == drawer) return;
    _guiDrawers.emplace_back(drawer);
}

void UiSystem::RemoveGuiDrawer(Component* drawer) {
    // Dead references go as well, whichever drawer is being removed.
    std::erase_if(_guiDrawers, [drawer](const Ref<Component>& d) { return !d.Get() || d.Get() == drawer; });
}

void UiSystem::Submit(const UiDrawList& list, SpriteBatch& batch) {
    for (const auto& cmd : list) {
        switch (cmd.Kind) {
            case UiDrawKind::Quad:
                // A quad without a sprite becomes a plain rectangle in the tint colour.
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
        // Set before loading, so a load that gives null is not tried again each frame.
        // SetDefaultFont sets the flag too, which keeps this from replacing the caller's choice.
        _fontTried = true;
        _defaultFont = Font::LoadDefault();
    }
    return _defaultFont;
}

void UiSystem::OnRender(Engine&) {
    if (!DrawsIntoSpriteBatch) {
        // Nothing draws the picture (headless): keep the layout current for the ray-caster and
        // make no draw commands.
        if (!_canvases.empty()) UpdateLayout();
        return;
    }
    SpriteBatch& batch = SpriteBatch::Of(_engine);
    VisitCommands([&batch](const UiDrawList& part) { Submit(part, batch); });
}

void UiSystem::OnShutdown(Engine&) {
    // GetSystem, unlike Of, does not add a missing system during shutdown. The comparison leaves a
    // ray-caster that someone else plugged in where it is.
    if (auto* input = _engine.GetSystem<InputSystem>(); input && input->UiRaycaster() == &_raycaster)
        input->SetUiRaycaster(nullptr);
    _canvases.clear();
    _visible.clear();
    _collected = false;
    _plans.clear();
    _guiDrawers.clear();
    _guiList.clear();
}

}  // namespace engine
