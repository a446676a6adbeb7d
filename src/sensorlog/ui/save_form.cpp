/*
 * A save dialog for ADC statistics files. The constructor lays out the file field with a browse
 * button, four scope radio buttons in AcpSaveScope order, and the append check box. setup fills
 * and enables them before the dialog is shown. After acceptance the caller reads fileName, append
 * and scope. The save button is enabled only while the trimmed file name is non-empty.
 */
#include "sensorlog/ui/save_form.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace sardon::sensorlog {

TSaveForm::TSaveForm(QWidget *parent)
    : QDialog(parent)
    , m_file(new QLineEdit)
    , m_append(new QCheckBox(QStringLiteral("Если формат файла верный, то дописывать файл, а не заменять")))
    , m_ok(new QPushButton(QStringLiteral("Сохранить")))
{
    setWindowTitle(QStringLiteral("Сохранить как файл с АЦП статистикой"));
    auto *browse = new QToolButton;
    browse->setText(QStringLiteral("..."));
    connect(browse, &QToolButton::clicked, this, &TSaveForm::browse);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Файл:"), fileRow);

    // The texts keep their trailing blanks as the system has them.
    const char *const texts[] = {"Данные по текущему датчику за выбранный период ",
                                 "Все полученные данные по текущему датчику  ",
                                 "Данные по всем датчикам за выбранный период",
                                 "Все полученные данные по всем датчикам"};
    auto *group = new QGroupBox(QStringLiteral("Следует сохранить:"));
    auto *choices = new QVBoxLayout(group);
    // m_scopes and texts both have four entries in AcpSaveScope order. scopeButton and scope()
    // rely on each array position matching its enum value.
    for (std::size_t i = 0; i < m_scopes.size(); ++i) {
        m_scopes[i] = new QRadioButton(QString::fromUtf8(texts[i]));
        choices->addWidget(m_scopes[i]);
    }

    auto *close = new QPushButton(QStringLiteral("Закрыть"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Every edit refreshes the save button, including setText from setup and browse.
    connect(m_file, &QLineEdit::textChanged, this, &TSaveForm::updateOk);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(group);
    layout->addWidget(m_append);
    layout->addLayout(buttons);
}

void TSaveForm::setup(const QString &fileName, bool append, int scope, bool sensorShown, bool embedded)
{
    // The embedded graph starts with an empty name, so the save button stays disabled until a file
    // is entered or browsed.
    m_file->setText(embedded ? QString() : fileName);
    m_append->setChecked(append);
    const auto enable = [this](AcpSaveScope s, bool on) { scopeButton(s)->setEnabled(on); };
    enable(AcpSaveScope::CurrentSensorPeriod, sensorShown);
    enable(AcpSaveScope::CurrentSensorAll, sensorShown);
    enable(AcpSaveScope::AllSensorsPeriod, !embedded);
    enable(AcpSaveScope::AllSensorsAll, !embedded);
    if (embedded)
        scope = int(AcpSaveScope::CurrentSensorPeriod);
    // A stored scope that is out of range, or whose button is disabled, is replaced. For example,
    // stored scope 0 with no shown sensor becomes AllSensorsAll (3), while stored scope 7 with a
    // sensor shown becomes CurrentSensorPeriod (0).
    if (scope < 0 || scope >= int(m_scopes.size()) || !m_scopes[std::size_t(scope)]->isEnabled())
        scope = sensorShown ? int(AcpSaveScope::CurrentSensorPeriod) : int(AcpSaveScope::AllSensorsAll);
    m_scopes[std::size_t(scope)]->setChecked(true);
    // Called directly because setText with unchanged text emits no textChanged, which would leave
    // the button in its previous state.
    updateOk();
}

QString TSaveForm::fileName() const { return m_file->text().trimmed(); }

bool TSaveForm::append() const { return m_append->isChecked(); }

AcpSaveScope TSaveForm::scope() const
{
    // The radio buttons share one group box and are auto-exclusive, so at most one is checked;
    // with none checked, AllSensorsAll is returned.
    for (std::size_t i = 0; i < m_scopes.size(); ++i)
        if (m_scopes[i]->isChecked())
            return AcpSaveScope(int(i));
    return AcpSaveScope::AllSensorsAll;
}

void TSaveForm::browse()
{
    QFileDialog dialog(this, windowTitle(), fileName());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Файлы с АЦП статистикой (*.acp)"));
    dialog.setDefaultSuffix(QStringLiteral("acp"));
    // Appending to an existing file is this dialog's own choice.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A cancelled dialog leaves the field as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_file->setText(dialog.selectedFiles().first());
}

void TSaveForm::updateOk()
{
    m_ok->setEnabled(!fileName().isEmpty());
}

} // namespace sardon::sensorlog
