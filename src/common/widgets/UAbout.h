#pragma once
// The about window "О программе ...": the program's picture, a description
// line, the version label and the maker's web address.

#include <QDialog>
#include <QPixmap>
#include <QString>

class QLabel;

namespace sardon {

class TAInternetLabel;

struct TAboutInfo
{
    QPixmap Picture;
    QString Description; // the product description line, from the program's settings
    QString WebAddress;  // the maker's web site, from the program's settings
    // The suite's version from the build (suiteVersion()), the same that
    // --version prints; only the galleries and tests set another.
    QString Version;
};

// "Версия 1.0.0": the version line of the about window.
QString aboutVersionLabel(const QString &version);

class TAbout : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char *kVersionFile = "Version.txt";

    // The window title "О программе ...".
    static QString Title();

    explicit TAbout(const TAboutInfo &info, QWidget *parent = nullptr);

    TAInternetLabel *VersionLabel() const { return m_versionLabel; }
    TAInternetLabel *WebLabel() const { return m_webLabel; }

    void VersionLabelClick();
    void WebLabelClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void UpdateVersionLabel();

    QString m_webAddress;
    TAInternetLabel *m_versionLabel;
    TAInternetLabel *m_webLabel;
};

} // namespace sardon
