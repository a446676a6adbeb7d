#pragma once
// TfrmPathSetup: where sitedoc finds the graphic base, a folder on this
// computer or the address of the server of the client/server variant.

#include <QDialog>
#include <QTimer>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTreeView;
class QWidget;

namespace sardon {
class Registry;
}

namespace sardon::sitedoc {

// Where the graphic editor of the suite keeps the folder of its base.
inline const QString kEditorSettingsKeyPath = QStringLiteral("\\SOFTWARE\\KAVREL\\SARDON\\R7700\\PlugIns\\ZAZEDODA\\setings");

class TfrmPathSetup : public QDialog
{
    Q_OBJECT

public:
    static const QString kInitialAddress;   // "127.  0.  0.  1"

    // `registry` is read by the automatic search; null: the process's registry.
    explicit TfrmPathSetup(QWidget *parent = nullptr, sardon::Registry *registry = nullptr);
    ~TfrmPathSetup() override;

    void Prepare(const QString &caption, const QString &folder, bool networkPanelShown, const QString &serverAddress,
                 const QString &programFolder);
    QString ResultFolder() const;
    QString ResultAddress() const;

    bool NetworkMode() const { return m_networkMode; }
    QString StatusText() const;
    QString ShownFolder() const;
    QLineEdit *AddressEdit() const { return m_address; }
    QPushButton *NetworkButton() const { return m_networkButton; }
    QPushButton *SearchButton() const { return m_searchButton; }
    QTreeView *FolderTree() const { return m_folders; }

public Q_SLOTS:
    void btNetClick();
    void btSearchClick();
    // The search itself, run from the event queue after the status shows.
    void SearchBase();

private:
    void setNetworkMode(bool on);
    bool showFolder(const QString &folder);
    void revealShownFolder();
    void setStatus(const QString &text);

    sardon::Registry *m_registry;
    bool m_networkMode = false;
    QFileSystemModel *m_dirModel = nullptr;
    QFileSystemModel *m_fileModel = nullptr;
    QPushButton *m_searchButton = nullptr;
    QComboBox *m_drives = nullptr;
    // The folder being shown while the model still reads its way down to it.
    QString m_revealing;
    QTimer m_revealTimer;
    QTreeView *m_folders = nullptr;
    QListView *m_files = nullptr;
    QWidget *m_networkPanel = nullptr;
    QPushButton *m_networkButton = nullptr;
    QLineEdit *m_address = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace sardon::sitedoc
