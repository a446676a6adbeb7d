#pragma once
// The about window "О программе ...": the program's picture, a description
// line, the version label and the maker's web address.

#include <QDialog>
#include <QPixmap>
#include <QString>

class QLabel;

namespace sardon {

class TAInternetLabel;

// A program's version, set once in its CMakeLists.txt as a compile
// definition and handed to the about window.
struct TProgramVersion
{
    int Major = 0;
    int Minor = 0;
    int Build = 0;

    // "M.m.b" or "M.m.r.b" (the last number is the build); zeros where the
    // text has no number.
    static TProgramVersion FromString(const QString &text);
    // "ver 1.02 build 345"
    QString Label() const;
};

struct TAboutInfo
{
    QPixmap Picture;
    QString Description; // the product description line, from the program's settings
    QString WebAddress;  // the maker's web site, from the program's settings
    TProgramVersion Version;
};

class TAbout : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char *kVersionFile = "Version.txt";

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
