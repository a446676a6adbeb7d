#pragma once
// "Сохранить как файл с АЦП статистикой": the file, what of the data to save
// (the shown sensor or all, over the shown period or all) and whether a file
// of ours is appended to rather than replaced.

#include "sensorlog/core/acp_file.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace sardon::sensorlog {

class TSaveForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSaveForm(QWidget *parent = nullptr);

    // Fills the dialog from the stored choices. Without a shown sensor its two
    // scopes are disabled; the embedded graph saves only its own sensor and
    // offers no stored file name.
    void setup(const QString &fileName, bool append, int scope, bool sensorShown, bool embedded);

    QString fileName() const;
    bool append() const;
    AcpSaveScope scope() const;

    QLineEdit *fileEdit() const { return m_file; }
    QRadioButton *scopeButton(AcpSaveScope scope) const { return m_scopes[std::size_t(scope)]; }
    QCheckBox *appendBox() const { return m_append; }
    QPushButton *okButton() const { return m_ok; }

private:
    void browse();
    void updateOk();

    QLineEdit *m_file;
    std::array<QRadioButton *, 4> m_scopes{};
    QCheckBox *m_append;
    QPushButton *m_ok;
};

} // namespace sardon::sensorlog
