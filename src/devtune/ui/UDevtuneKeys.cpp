// TDevtuneForm: keys mode, the device commands and the journal pages.

#include "devtune/ui/UDevtune.h"

#include "common/widgets/UYSGrid.h"
#include "common/widgets/grid_column_stretch.h"
#include "devtune/core/device_commands.h"
#include "devtune/core/device_keys.h"
#include "devtune/ui/UChangeAddress.h"
#include "devtune/ui/devtune_icons.h"
#include "devtune/ui/form_pages.h"
#include "devtune/widgets/UAInspector.h"

#include <QAction>
#include <QFontMetrics>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTreeView>

#include <algorithm>

namespace sardon::devtune {

using namespace sardon::devtune::form;

namespace {

QString qs(const std::string &s) { return QString::fromStdString(s); }

// Journal columns: heading and the widest text the column shows other than
// it. The change column has no such text: it takes what the others leave.
const struct
{
    const char *title;
    const char *widest;
} kJournalColumns[] = {{"Дата", "00.00.0000"}, {"Время", "00:00:00"}, {"Изменение", ""}, {"Прибор", "000"}};
constexpr int kJournalChangeColumn = 2;
// Room around a column's text: the grid's text indent on both sides and the
// grid line.
constexpr int kJournalColumnPadding = 12;

// Every heading and the widest texts fit in the grid's present font; the
// change column starts no wider than its heading, so that at the default
// window size the columns after it stay in view.
void fitJournalColumns(TYSGrid *grid)
{
    const QFontMetrics fm(grid->font());
    for (int col = 0; col < 4; ++col) {
        const int text = std::max(fm.horizontalAdvance(QString::fromUtf8(kJournalColumns[col].title)),
                                  fm.horizontalAdvance(QString::fromUtf8(kJournalColumns[col].widest)));
        grid->SetColWidth(col, text + kJournalColumnPadding);
    }
    if (auto *stretch = grid->findChild<TGridColumnStretch *>())
        stretch->fit();
}

} // namespace

// ---------------------------------------------------------------------------
// The key tree

sardon::devtune::TDevNode *TDevtuneForm::currentKeyNode() const
{
    return m_session->keyModel()->node(m_keyTree->currentIndex());
}

void TDevtuneForm::KeyTreeViewExpanding(const QModelIndex &index)
{
    const TDevNode *node = m_session->keyModel()->node(index);
    const TDevice *device = node ? node->Device() : nullptr;
    if (!device || !node->Parent() || (device->KeyFormatLoaded && device->KeysLoaded))
        return;
    // Refused until the keys have arrived; their answer expands it.
    {
        QSignalBlocker block(m_keyTree);
        m_keyTree->collapse(index);
    }
    // The row may be gone when the wait returns: nothing of it is touched.
    m_session->loadKeys(device->Address);
}

void TDevtuneForm::keysChanged(const std::vector<const TDevNode *> &nodes, bool structure)
{
    // Keys that came or went are the model's to show; the page follows.
    if (structure && !nodes.empty()) {
        showKeyNode(true);
        return;
    }
    const TDevNode *shown = currentKeyNode();
    if (!shown)
        return;
    const bool touched = std::any_of(nodes.begin(), nodes.end(), [shown](const TDevNode *node) {
        return node == shown || KeyNodeOf(node) == shown;
    });
    if (touched && m_mode == Mode::Keys)
        showKeyNode(true);
}

void TDevtuneForm::showKeyNode(bool keepInspectorRow)
{
    if (!m_keyInspector)
        return;   // still building the window
    // The row selected before is selected again (row 0 when there was none).
    Q_UNUSED(keepInspectorRow);
    const int row = m_keyInspector->SelectedRow();
    m_keyView = KeyNodeDocument(currentKeyNode());
    m_keyInspector->LoadXML(std::string_view(m_keyView.Document));
    const int client = m_keyInspector->viewport()->width();
    if (m_keyInspector->ColumnWidth(0) + m_keyInspector->ColumnWidth(1) != client) {
        m_keyInspector->SetColumnWidth(0, (client - 1) / 2);
        m_keyInspector->SetColumnWidth(1, (client - 1) / 2);
    }
    if (m_keyInspector->RowCount() > 0)
        m_keyInspector->SetSelectedRow(std::clamp(row, 0, m_keyInspector->RowCount() - 1));
    if (!m_keyValuesPage || m_keyValuesPage->isChecked())
        m_keyPages->setCurrentIndex(KeyInspectorPage);
    updateKeyActions();
}

void TDevtuneForm::updateKeyActions()
{
    const bool on = Connected() && !journalShown(Mode::Keys);
    m_addKeyAction->setEnabled(on && m_keyView.AddEnabled);
    m_keyDefAction->setEnabled(on && m_keyView.DefaultEnabled);
    m_deleteKeysAction->setEnabled(on && m_keyView.DeleteEnabled);
    m_readKeyAction->setEnabled(on && m_keyView.ReadCodeEnabled);
}

bool TDevtuneForm::keyJournalShown() const { return journalShown(Mode::Keys); }

// ---------------------------------------------------------------------------
// Key commands

void TDevtuneForm::AddKeySpeedButtonClick()
{
    if (const TDevice *device = m_session->keyModel()->device(m_keyTree->currentIndex()))
        m_session->addKey(device->Address);
}

void TDevtuneForm::DelAllKeySpeedButtonClick()
{
    if (const TDevice *device = m_session->keyModel()->device(m_keyTree->currentIndex()))
        m_session->deleteAllKeys(device->Address);
}

void TDevtuneForm::KeyDefParamValueSpeedButtonClick()
{
    const int row = m_keyInspector->SelectedRow();
    if (row >= 0 && !m_keyInspector->Key().empty())
        m_session->writeKeyDefault(qs(m_keyInspector->Key()).toInt(), row);
}

void TDevtuneForm::KeyAInspectorChangeValue(const QString &key, const QString &name, const QString &value, bool &canExit)
{
    QString refusal;
    if (m_session->writeKeyValue(key.toInt(), name, value, &refusal) || refusal.isEmpty())
        return;
    canExit = false;   // the inspector keeps showing the old value
    QMessageBox::warning(this, QString::fromUtf8(commands::kEditKeyName), refusal);
}

void TDevtuneForm::ReadKeySpeedButtonClick()
{
    const std::optional<QString> code = m_session->readKeyCode();
    if (!code)
        return;
    // The selection may have changed while the wait was up: what is
    // selected now takes the code.
    const TDevNode *node = currentKeyNode();
    if (!node)
        return;
    std::optional<int> row;
    if (const TParam *param = node->Param(); param && param->Kind() == TParamKind::Key)
        row = 0;
    else if (KeyNodeOf(node) == node)
        row = FirstKeyCodeRow(*node);
    if (!row || *row >= m_keyInspector->RowCount())
        return;
    m_keyInspector->SetSelectedRow(*row);
    m_keyInspector->OpenEditorWithText(*row, *code);
}

// ---------------------------------------------------------------------------
// Device commands

sardon::devtune::TDevice *TDevtuneForm::selectedDevice() const
{
    const bool config = m_mode == Mode::Configuration;
    return (config ? m_session->deviceModel() : m_session->keyModel())->device((config ? m_devTree : m_keyTree)->currentIndex());
}

void TDevtuneForm::TypeVersionMenuItemClick()
{
    if (const TDevice *device = selectedDevice())
        m_session->queryTypeVersion(device->Address);
}

void TDevtuneForm::ResetMenuItemClick()
{
    if (const TDevice *device = selectedDevice())
        m_session->resetDevice(device->Address);
}

void TDevtuneForm::ChangeAddressMenuItemClick()
{
    const TDevice *device = selectedDevice();
    if (!device)
        return;
    // Events run while the dialog is up and may take the device away: only
    // its address is kept across it.
    const int address = device->Address;
    const int newAddress = m_changeAddressForm->Execute();
    if (newAddress > 0)
        m_session->changeAddress(address, newAddress);
}

void TDevtuneForm::deviceChanged(TDevNode *, int)
{
    // Both trees' rows show the nodes' new texts already; the right side
    // and the path follow.
    m_mode == Mode::Configuration ? DevTreeViewChange() : KeyTreeViewChange();
}

// ---------------------------------------------------------------------------
// The journal pages

void TDevtuneForm::setupJournalGrid(TYSGrid *grid, TJournalView &view)
{
    grid->SetColCount(4);
    fitJournalColumns(grid);
    // The change texts take whatever width the window gives the journal.
    new TGridColumnStretch(grid, kJournalChangeColumn);
    grid->SetHotHint(true);
    grid->OnGetColumnName = [](int col, QColor &color, QString &data) {
        color = Qt::black;
        if (col >= 0 && col < 4)
            data = QString::fromUtf8(kJournalColumns[col].title);
    };
    grid->OnGetCellData = [&view](int row, int col, QColor &, QString &data) {
        if (const TProgEventRecord *record = view.Row(row))
            data = qs(view.CellText(*record, col));
    };
}

void TDevtuneForm::fitJournalGrids()
{
    for (TYSGrid *grid : {m_devHistoryGrid, m_keyHistoryGrid})
        if (grid)
            fitJournalColumns(grid);
}

bool TDevtuneForm::journalShown(Mode mode) const
{
    const bool config = mode == Mode::Configuration;
    QStackedWidget *pages = config ? m_devPages : m_keyPages;
    return pages && pages->currentIndex() == (config ? DevJournalPage : KeyJournalPage);
}

void TDevtuneForm::refreshJournal(Mode mode)
{
    const bool config = mode == Mode::Configuration;
    const TDevNode *node = config ? currentDevNode() : currentKeyNode();
    const TDevNode *deviceNode = node ? node->DeviceNode() : nullptr;
    TJournalView &view = config ? *m_devJournal : *m_keyJournal;
    if (deviceNode)
        view.SetFilter(deviceNode->Device()->Address, node->Device() ? std::string() : NodePath(*node, true));
    else
        view.SetFilter(0, {});
    TYSGrid *grid = config ? m_devHistoryGrid : m_keyHistoryGrid;
    grid->SetRowCount(view.RowCount());
    grid->viewport()->update();
}

void TDevtuneForm::showJournal(Mode mode)
{
    const bool config = mode == Mode::Configuration;
    refreshJournal(mode);
    (config ? m_devPages : m_keyPages)->setCurrentIndex(config ? DevJournalPage : KeyJournalPage);
    if (config)
        m_defValueAction->setEnabled(false);
    updateCommandState();   // print and export go off with the page shown
}

void TDevtuneForm::journalAppended(const TProgEventRecord *record)
{
    for (auto [view, grid] : {std::pair{m_devJournal.get(), m_devHistoryGrid}, std::pair{m_keyJournal.get(), m_keyHistoryGrid}}) {
        if (view->Appended(*record)) {
            grid->SetRowCount(view->RowCount());
            grid->viewport()->update();
        }
    }
}

void TDevtuneForm::journalCleared()
{
    m_devJournal->Reset();
    m_keyJournal->Reset();
    m_devHistoryGrid->SetRowCount(0);
    m_keyHistoryGrid->SetRowCount(0);
}

} // namespace sardon::devtune
