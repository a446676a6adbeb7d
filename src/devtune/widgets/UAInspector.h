#pragma once
// The parameter inspector: a two-column list ("Свойство" / "Значение") driven
// by a "Параметры" document, with an in-place editor suited to each row's kind.
// It knows nothing of devices; all meaning lies in the document it is given.

#include "devtune/widgets_core/inspector_document.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>

#include <functional>
#include <memory>
#include <string_view>

namespace sardon::devtune {

enum class TBorderStyle { bsNone, bsSingle };

class TAInspector : public QAbstractScrollArea
{
    Q_OBJECT
public:
    using TChangeValueEvent =
        std::function<void(const QString &Key, const QString &Name, const QString &Value, bool &CanExit)>;
    using TNotifyEvent = std::function<void()>;
    using TErrorEvent = std::function<void(const QString &message)>;

    static constexpr int kRowHeight = 20; // also the header's height
    static constexpr int kDefaultColumnWidth = 120;

    explicit TAInspector(QWidget *parent = nullptr);
    ~TAInspector() override;

    void LoadXML(std::string_view document);
    void LoadXML(const QString &document) { LoadXML(std::string_view(document.toStdString())); }

    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int pixels);
    int RowCount() const { return FDocument.Count(); }
    // "название" exactly as written in the document; empty outside it.
    QString RowName(int row) const;
    // The row's current value as shown (entities decoded).
    QString RowValue(int row) const { return FDocument.Row(row).Value; }
    const std::string &Key() const { return FDocument.Key(); }
    int SelectedRow() const { return FSelected; }
    // Selects a row (scrolled into view) without opening its editor; a row
    // outside the document clears the selection.
    void SetSelectedRow(int row);
    int TopRow() const { return FTopRow; }

    void OpenEditor(int row);
    // Opens the editor and types the text into it.
    void OpenEditorWithText(int row, const QString &text);
    // Closes the open editor without accepting its text.
    void CloseEditor();
    // The open editor, if any (one of QLabel, QLineEdit, QComboBox,
    // TDivisorSpinEdit, TFileChoise, TScriptEditor).
    QWidget *Editor() const { return FEditor; }

    QColor BkgColor() const { return FBkgColor; }
    void SetBkgColor(const QColor &color);
    QColor ConstColor() const { return FConstColor; }
    void SetConstColor(const QColor &color);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle style);
    bool AutoAligment() const { return FAutoAligment; }
    void SetAutoAligment(bool on);
    bool HotHint() const { return FHotHint; }
    void SetHotHint(bool on) { FHotHint = on; }
    // Folder that file and script rows start in when the row names none.
    QString DefaultDir;

    // Called when an edited value differs from the row's value; CanExit
    // false keeps the old value.
    TChangeValueEvent OnChangeValue;
    // Called after a change has been stored in the row.
    TNotifyEvent OnAfterChange;
    // A row whose editor cannot open (a "число" row with a bound that is not
    // a number). Unassigned: a message box shows the text.
    TErrorEvent OnEditorError;

    // Geometry, for painting, input and tests.
    QRect CellRect(int row, int column) const;
    int VisibleRowCount() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TEditParamData;

    void Select(int row);
    void EnsureVisible(int row);
    void UpdateScrollBar();
    void ApplyAutoAligment();
    void PlaceEditor();
    void AcceptEditor();
    void DisposeEditor();
    QWidget *CreateEditor(const TInspectorRow &row);
    QString EditorText() const;
    bool IsInEditor(const QObject *object) const;
    void FocusChanged(QWidget *old, QWidget *now);
    int ColumnBorderAt(int x) const; // column whose right border is near x, or -1
    void ShowHotHint(const QPoint &pos);

    TInspectorDocument FDocument;
    int FLoadCounter = 0;
    int FColumnWidths[2] = {kDefaultColumnWidth, kDefaultColumnWidth};
    int FTopRow = 0;
    int FSelected = -1;
    QString FPendingText;

    QPointer<QWidget> FEditor;
    std::unique_ptr<TEditParamData> FEditData;

    QColor FBkgColor;
    QColor FConstColor;
    TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
    bool FAutoAligment = false;
    bool FHotHint = false;

    int FDragColumn = -1;
    QPoint FHintCell{-1, -1};
};

} // namespace sardon::devtune
