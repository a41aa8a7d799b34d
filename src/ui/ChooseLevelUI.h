#pragma once
// ChooseLevelUI: the list of levels between two plays. Show builds one button per level (labelled
// with the level's title) and resolves its task with the 0-based index of the level pressed. A
// showing that is hidden or destroyed before a press resolves with the previous pick (0 if none
// was ever made); the dialog itself never rejects.
//
//   int level = co_await chooseLevelUI->Show(levelPrefabs);
#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/ui/LayoutGroup.h"
#include "framework/tasks/Async.h"
#include "ui/BaseUI.h"

namespace engine {
class Button;
class Text;
class VerticalLayoutGroup;
}  // namespace engine

namespace bexmoor {

class ChooseLevelUI : public BaseUI {
public:
    // The smallest share of the design title size the whole list shrinks to for its longest title.
    static constexpr float MinSharedTitleShare = 0.7f;
    engine::Button* BackButton() const override { return _closeButton.Get(); }
    using BaseUI::Show;
    // One button per level template, titled with the template's name.
    lumo::TaskPtr<int> Show(const std::vector<engine::Prefab>& levels);
    // One button per title.
    lumo::TaskPtr<int> Show(const std::vector<std::string>& levelTitles);
    // Records a pick (the level buttons call it).
    void OnChooseLevel(int levelIndex);
    // The best stars of each level (by index), shown on the buttons of the next Show; levels past
    // the end show none.
    void SetBestStars(std::vector<int> bestStars) { _bestStars = std::move(bestStars); }
    // Which levels (by index) the next Show offers closed: their buttons say "Locked" and take no
    // press. Levels past the end are open.
    void SetLocked(std::vector<bool> locked) { _locked = std::move(locked); }
    // Whether the button of level `index` is locked in the current showing.
    bool IsLocked(int index) const { return index >= 0 && index < int(_locked.size()) && _locked[std::size_t(index)]; }
    // A button's stars: a lit star for each star won, a dot for each missing one ("" for none).
    static std::string StarsText(int stars);

    // Scene-assigned: the column the buttons go into, and the template of one button (a Button
    // with a Text somewhere below it).
    engine::Ref<engine::LayoutGroup> _layoutGroup;
    engine::Prefab _levelButtonTemplate;
    // Optional: the list's way out (a back or close control). The dialog only shows it; whoever
    // owns the session wires it (the game scene goes back to the lobby).
    engine::Ref<engine::Button> _closeButton;

private:
    static lumo::Async<int> WaitForPick(engine::Ref<ChooseLevelUI> self, engine::CancellationToken token);

    bool _isWaitForClose = false;
    int _levelIndex = 0;
    std::vector<int> _bestStars;
    std::vector<bool> _locked;
    struct Design {
        glm::vec2 CellSize;
        glm::vec2 Spacing;
        int Columns;
    };
    std::optional<Design> _design;          // the grid as built, before any fitting
    std::optional<float> _designTitleSize;  // the level buttons' title size as built

    // Fits `count` buttons into the grid's box: rows shrink (never below a thumb's height), then
    // their gaps, then more columns are used.
    void FitRows(int count);
    // Gives every level title the size the longest one fits at.
    void OneTitleSize(const std::vector<engine::Text*>& labels);
};

}  // namespace bexmoor
