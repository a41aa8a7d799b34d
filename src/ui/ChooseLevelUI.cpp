#include "ui/ChooseLevelUI.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace bexmoor {

lumo::TaskPtr<int> ChooseLevelUI::Show(const std::vector<engine::Prefab>& levels) {
    std::vector<std::string> titles;
    titles.reserve(levels.size());
    for (const auto& level : levels) titles.push_back(level.Name());
    return Show(titles);
}

lumo::TaskPtr<int> ChooseLevelUI::Show(const std::vector<std::string>& levelTitles) {
    BaseUI::Show();
    if (engine::LayoutGroup* column = _layoutGroup.Get()) {
        engine::GameObject& container = column->GetGameObject();
        // Switched off at once so this frame's layout already ignores them; freed at frame end.
        for (const auto& child : container.Children()) {
            if (child->IsDestroyed()) continue;
            child->SetActive(false);
            GetEngine().Destroy(child.get());
        }
        FitRows(int(levelTitles.size()));
        std::vector<engine::Text*> labels;
        for (int i = 0; i < int(levelTitles.size()); ++i) {
            engine::GameObject* button = _levelButtonTemplate.Instantiate(&container.GetTransform());
            button->SetActive(true);
            const bool locked = IsLocked(i);
            if (auto* label = button->GetComponentInChildren<engine::Text>(true)) {
                const int stars = i < int(_bestStars.size()) ? _bestStars[std::size_t(i)] : 0;
                const std::string& title = levelTitles[std::size_t(i)];
                label->SetText(locked ? title + "  Locked" : stars > 0 ? title + "  " + StarsText(stars) : title);
            }
            if (auto* press = button->GetComponentInChildren<engine::Button>(true)) {
                press->SetInteractable(!locked);
                press->OnClick.AddListener(WhileAlive(this, [i](ChooseLevelUI& ui) {
                    if (!ui.IsLocked(i)) ui.OnChooseLevel(i);
                }));
            }
            if (auto* label = button->GetComponentInChildren<engine::Text>(true)) labels.push_back(label);
        }
        OneTitleSize(labels);
    }
    _isWaitForClose = false;
    return WaitForPick(engine::Ref<ChooseLevelUI>(this), Token());
}

void ChooseLevelUI::OneTitleSize(const std::vector<engine::Text*>& labels) {
    // Best fit alone would shrink each long title on its own: a list of four sizes. The longest
    // title sets the size; every title takes it, so the list reads as one.
    auto* grid = dynamic_cast<engine::GridLayoutGroup*>(_layoutGroup.Get());
    float size = 0.f;
    for (engine::Text* label : labels) {
        if (!_designTitleSize) _designTitleSize = label->FontSize;
        label->FontSize = *_designTitleSize;
        float box = static_cast<engine::RectTransform&>(label->GetTransform()).SizeDelta().x;
        if (grid) box = std::min(box, grid->CellSize.x - 30.f);
        const float wide = label->PreferredSize().x;
        const float fits = wide > box && wide > 0.f ? label->FontSize * box / wide * 0.97f : label->FontSize;
        size = size > 0.f ? std::min(size, fits) : fits;
    }
    // A title far longer than the rest would shrink the whole list: below MinSharedTitleShare of
    // the design size the others stop following it, and best fit shrinks that title alone.
    if (_designTitleSize) size = std::max(size, *_designTitleSize * MinSharedTitleShare);
    for (engine::Text* label : labels) label->FontSize = std::max(size, label->MinFontSize);
}

// Worked example with 1060 of height and a design of 2 columns with a 34 gap: 20 buttons make 10
// rows of 75.4, so the gap drops to 20 and the rows come out at 88. With 30 buttons, 15 rows reach
// just 63.2 even at a gap of 8, so 3 columns are tried and 10 rows fit.
void ChooseLevelUI::FitRows(int count) {
    auto* grid = dynamic_cast<engine::GridLayoutGroup*>(_layoutGroup.Get());
    auto* box = grid ? dynamic_cast<engine::RectTransform*>(&grid->GetGameObject().GetTransform()) : nullptr;
    if (!box || grid->ConstraintMode != engine::GridLayoutGroup::Constraint::FixedColumnCount) return;
    constexpr float MinCellHeight = 88.f;  // still a comfortable target for a thumb at the reference size
    constexpr float MinSpacing = 8.f;
    constexpr int MaxColumns = 4;
    // Taken once, because the lines below overwrite the grid; measuring it again would let one
    // long list shrink the later ones.
    if (!_design) _design = Design{grid->CellSize, grid->Spacing, std::max(1, grid->ConstraintCount)};
    const glm::vec2 room{box->SizeDelta().x - grid->Padding.Left - grid->Padding.Right,
                         box->SizeDelta().y - grid->Padding.Top - grid->Padding.Bottom};
    // The fewest columns whose rows still fit at a pressable height; rows shrink, then their gaps.
    for (int columns = _design->Columns; columns <= MaxColumns; ++columns) {
        // Rounds up, so 5 buttons in 2 columns take 3 rows; an empty list counts as one row, which
        // avoids dividing by zero.
        const int rows = std::max(1, (count + columns - 1) / columns);
        float gap = _design->Spacing.y;
        float height = (room.y + gap) / float(rows) - gap;
        if (height < MinCellHeight && rows > 1) {
            gap = std::clamp((room.y - float(rows) * MinCellHeight) / float(rows - 1), MinSpacing, gap);
            height = (room.y + gap) / float(rows) - gap;
        }
        // At 4 columns the rows are accepted even below 88, as no further column count is tried.
        if (height < MinCellHeight && columns < MaxColumns) continue;
        grid->ConstraintCount = columns;
        grid->Spacing.y = gap;
        grid->CellSize.y = std::min(height, _design->CellSize.y);
        grid->CellSize.x = columns == _design->Columns
                               ? _design->CellSize.x
                               : (room.x - float(columns - 1) * grid->Spacing.x) / float(columns);
        return;
    }
}

std::string ChooseLevelUI::StarsText(int stars) {
    constexpr int MaxStars = 3;
    std::string text;
    for (int i = 0; i < MaxStars; ++i)
        text += i < stars ? "\xE2\x98\x85" : "\xE2\x80\xA2";  // U+2605 star, U+2022 bullet
    return stars > 0 ? text : std::string();
}

void ChooseLevelUI::OnChooseLevel(int levelIndex) {
    _levelIndex = levelIndex;
    _isWaitForClose = true;
}

// Static with a Ref, since the component may be destroyed while the routine waits between frames;
// lastPick is kept outside the component for that case.
lumo::Async<int> ChooseLevelUI::WaitForPick(engine::Ref<ChooseLevelUI> self, engine::CancellationToken token) {
    int lastPick = self ? self->_levelIndex : 0;
    while (true) {
        ChooseLevelUI* ui = self.Get();
        // Gone with its object: the pick it held is the answer.
        if (!ui) co_return lastPick;
        lastPick = ui->_levelIndex;
        if (ui->_isWaitForClose || token.IsCancellationRequested()) {
            ui->Hide();
            co_return ui->_levelIndex;
        }
        co_await lumo::NextFrame();
    }
}

}  // namespace bexmoor
