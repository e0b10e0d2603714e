// The four catalogue pages' lists as the grids, the memos, the navigator and
// the reports move over them and edit them: each operation names the page,
// and no result set leaves the module.
#include "tdbmodule.h"

#include "cataloguecolumns.h"
#include "catalogueerror.h"

TResultSet &TDBModule::page(Page APage)
{
    // Maps each page to its result set; Ratios, and any value outside the four named ones, falls
    // through to m_divideTable.
    switch (APage) {
    case Page::Types:
        return m_themeTable;
    case Page::Grades:
        return m_mixTable;
    case Page::Components:
        return m_componentTable;
    case Page::Ratios:
        break;
    }
    return m_divideTable;
}

const TResultSet &TDBModule::PageTable(Page APage) const
{
    // page() changes nothing, so the const accessor reuses it through const_cast.
    return const_cast<TDBModule *>(this)->page(APage);
}

std::optional<TDBModule::Page> TDBModule::PageOf(const TResultSet &ASet) const
{
    // The match is by address, so only the module's own four sets are found; any other set gives
    // nullopt.
    for (Page candidate : {Page::Types, Page::Grades, Page::Components, Page::Ratios})
        if (&PageTable(candidate) == &ASet)
            return candidate;
    return std::nullopt;
}

bool TDBModule::MoveOnPage(Page APage, int ARecNo)
{
    return page(APage).setRecNo(ARecNo);
}

bool TDBModule::StepOnPage(Page APage, Step AStep)
{
    TResultSet &set = page(APage);
    switch (AStep) {
    case Step::First:
        return set.first();
    case Step::Prior:
        return set.prior();
    case Step::Next:
        return set.next();
    case Step::Last:
        break;
    }
    return set.last();
}

void TDBModule::SetPageField(Page APage, const QString &AField, const QVariant &AValue)
{
    page(APage).setValue(AField, AValue);
}

bool TDBModule::AppendOnPage(Page APage)
{
    return page(APage).append();
}

bool TDBModule::PostPage(Page APage)
{
    return page(APage).post();
}

void TDBModule::CancelPage(Page APage)
{
    page(APage).cancel();
}

bool TDBModule::StorePageEdit(Page APage)
{
    // checkBrowseMode stores a pending edit of that page, and its result is passed back to the
    // caller.
    return page(APage).checkBrowseMode();
}

bool TDBModule::EditPending() const
{
    for (Page candidate : {Page::Types, Page::Grades, Page::Components, Page::Ratios}) {
        const TResultSet::State state = PageTable(candidate).state();
        // Both an edit and an append count as pending, on any of the four pages.
        if (state == TResultSet::State::Edit || state == TResultSet::State::Insert)
            return true;
    }
    return false;
}

void TDBModule::CancelPendingEdits()
{
    // Pending edits are cancelled from the ratios up to the types, so each child is cancelled
    // before its parent; a set in Browse or Inactive state is left alone.
    for (Page candidate : {Page::Ratios, Page::Components, Page::Grades, Page::Types}) {
        TResultSet &set = page(candidate);
        if (set.state() == TResultSet::State::Edit || set.state() == TResultSet::State::Insert)
            set.cancel();
    }
}

void TDBModule::RefreshPage(Page APage)
{
    TResultSet &set = page(APage);
    // Only an open set is refreshed; a closed page stays closed.
    if (set.isActive())
        set.refresh();
}

void TDBModule::RefreshPages()
{
    for (Page candidate : {Page::Types, Page::Grades, Page::Components, Page::Ratios})
        RefreshPage(candidate);
}

void TDBModule::ReloadTypes()
{
    m_themeTable.requery();
}

// The page's controls are disabled for the object's lifetime and enabled again in the destructor,
// so the views resume even when an exception leaves the scope. Only a reference to the set is
// kept, so the module must outlive the object.
TDBModule::PageDisplayHeld::PageDisplayHeld(TDBModule &module, Page page)
    : m_set(module.page(page))
{
    m_set.disableControls();
}

TDBModule::PageDisplayHeld::~PageDisplayHeld()
{
    m_set.enableControls();
}

int TDBModule::PageRowCount(Page APage) const
{
    const TResultSet &set = PageTable(APage);
    // A closed page counts 0 rows instead of asking the set.
    return set.isActive() ? set.recordCount() : 0;
}

bool TDBModule::PageHasRow(Page APage) const
{
    const TResultSet &set = PageTable(APage);
    return set.isActive() && !set.isEmpty();
}

int TDBModule::PageKey(Page APage) const
{
    const TResultSet &set = PageTable(APage);
    // Each page reads its own key column, which gives -1 for a closed or empty page.
    switch (APage) {
    case Page::Types:
        return currentKey(set, CatalogueColumns::Theme);
    case Page::Grades:
        return currentKey(set, CatalogueColumns::Mix);
    case Page::Components:
        return currentKey(set, CatalogueColumns::Component);
    case Page::Ratios:
        break;
    }
    return currentKey(set, CatalogueColumns::Divide);
}

QString TDBModule::PageText(Page APage, const QString &AField) const
{
    // Without a current row the text is an empty QString.
    return PageHasRow(APage) ? PageTable(APage).asString(AField) : QString();
}

namespace {

TDBModule::PageState pageStateOf(TResultSet::State state)
{
    // Insert, and any state outside the four named ones, maps to Appending.
    switch (state) {
    case TResultSet::State::Inactive:
        return TDBModule::PageState::Closed;
    case TResultSet::State::Browse:
        return TDBModule::PageState::Browsing;
    case TResultSet::State::Edit:
        return TDBModule::PageState::Editing;
    case TResultSet::State::Insert:
        break;
    }
    return TDBModule::PageState::Appending;
}

} // namespace

TDBModule::PageState TDBModule::StateOfPage(Page APage) const
{
    return pageStateOf(PageTable(APage).state());
}

void TDBModule::announcePageStates()
{
    // Each call adds one connection per page, so a second call would make every state change be
    // announced twice.
    for (Page candidate : {Page::Types, Page::Grades, Page::Components, Page::Ratios})
        connect(&page(candidate), &TResultSet::stateChanged, this,
                [this, candidate](TResultSet::State state) {
                    emit pageStateChanged(candidate, pageStateOf(state));
                });
}

bool TDBModule::GoToTypeNamed(const QString &AName)
{
    // The type name is matched regardless of letter case; a closed type list gives false without a
    // search.
    return m_themeTable.isActive()
           && m_themeTable.locate(CatalogueColumns::Name, AName, Qt::CaseInsensitive);
}
