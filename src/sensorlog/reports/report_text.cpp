/*
 * Writes the sensor report as HTML, delimited text or XML onto a TEncodedOutput. Each writer is a
 * row sink driven by run in a fixed order: header, then each row from walkHistory, then footer
 * with the summary lines. The writers keep only references to the header texts and to the output.
 * A sample row shows its ADC text, its converted value or both, according to the value type. Every
 * other kind of row puts its text in the value column. The HTML and the XML declare windows-1251
 * as their character set.
 */
#include "sensorlog/reports/report_text.h"

#include "common/core/tsv_text.h"
#include "sensorlog/reports/encoded_output.h"

namespace sardon::sensorlog::reports {
namespace {

// Lines end with CR LF in every format, including the HTML row ends, which are written as bytes.
constexpr std::string_view kEol = "\r\n";

// Any value type other than both or converted shows the ADC text alone.
bool showsBoth(int valueType) { return valueType == kValuesBoth; }
bool showsConvertedOnly(int valueType) { return valueType == kValuesConverted; }

// ------------------------------------------------------------------ HTML

const char *stateColour(std::uint8_t state)
{
    // Maps state codes to HTML colour names. A code not listed gives null, and its cell is then
    // written without a colour.
    switch (state) {
    case 0:
    case 3: return "GREEN";
    case 1: return "Yellow";
    case 2:
    case 4:
    case 5: return "RED";
    case 6: return "White";
    default: return nullptr;
    }
}

// The first row opens the table. A period with no rows therefore writes no table, and footer
// writes no closing tag.
class HtmlWriter : public TReportRowSink
{
public:
    HtmlWriter(const TReportRequest &request, const THeaderTexts &h, TEncodedOutput &out)
        : m_valueType(request.valueType), m_h(h), m_out(out) {}

    void header()
    {
        m_out.text("<HTML><HEAD><TITLE>Значение АЦП датчика ");
        m_out.text(m_h.address);
        m_out.text(" шлейф ");
        m_out.text(m_h.loop);
        m_out.text("</TITLE><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\"></HEAD>");
        m_out.text(kEol);
        m_out.text("<BODY BGCOLOR=\"White\" TEXT=\"Black\">");
        m_out.text(kEol);
        line(QStringLiteral("Датчик: ") + m_h.address);
        line(QStringLiteral("Шлейф: ") + m_h.loop);
        // An empty zone number gets its own wording instead of an empty field.
        line(m_h.zoneNumber.isEmpty() ? QStringLiteral("Раздел не задан") : QStringLiteral("Раздел: ") + m_h.zoneNumber);
        if (m_h.typeLineWanted)
            line(currentTypeLine(m_h, true));
        line(periodLine(m_h));
        line(m_h.valueTypeLine);
        m_out.text("<br/>");
        m_out.text(kEol);
    }

    void row(const TReportRow &r) override
    {
        if (!m_tableOpen)
            openTable();
        const char *colour = nullptr;
        bool span = false;
        if (r.kind == TReportRow::Kind::State) {
            // The state is turned into a code before its colour is chosen. When both values are
            // shown, the text spans the two value columns.
            colour = stateColour(std::uint8_t(reportStateCode(r.state)));
            span = showsBoth(m_valueType);
        } else if (r.kind == TReportRow::Kind::LoopType) {
            colour = "Yellow";
            span = showsBoth(m_valueType);
        }
        // Only loop type rows colour their date and time cells as well; state rows colour only
        // their value cell.
        const char *rowColour = r.kind == TReportRow::Kind::LoopType ? colour : nullptr;
        m_out.bytes("<TR>");
        cell(r.date, rowColour, false, true);
        cell(r.clock, rowColour, false, true);
        if (r.kind == TReportRow::Kind::Sample) {
            if (showsConvertedOnly(m_valueType)) {
                cell(r.convertedText, nullptr);
            } else {
                cell(r.adcText, nullptr, false, true);
                if (showsBoth(m_valueType))
                    cell(r.convertedText, nullptr);
            }
        } else {
            // A non-sample row puts its text in one cell. When both values are shown, that cell
            // spans two columns, so the row is as wide as a sample row: date, time, ADC and
            // converted.
            cell(r.text, colour, span);
        }
        m_out.bytes("</TR>\r\n");
    }

    void footer(const std::vector<QString> &summary)
    {
        if (m_tableOpen) {
            m_out.text("</TABLE>");
            m_out.text(kEol);
        }
        for (const QString &s : summary) {
            m_out.text("<br/>");
            // The summary lines come after the table, each preceded by a line break.
            m_out.escaped(s);
            m_out.text(kEol);
        }
        m_out.text(" </BODY> </HTML>");
    }

private:
    void line(const QString &s)
    {
        m_out.escaped(s);
        m_out.text("<br/>");
        m_out.text(kEol);
    }

    void openTable()
    {
        m_tableOpen = true;
        m_out.text("<TABLE Border=4 CELLPADDING=0 BGCOLOR=\"White\">");
        m_out.text(kEol);
        m_out.text("<TR BGCOLOR=\"#999999\">");
        headCell(QStringLiteral("Дата"), 120);
        headCell(QStringLiteral("Время"), 120);
        // The head matches the value cells of a row: one column for converted or ADC alone, two
        // for both, with the unit over the converted column.
        switch (m_valueType) {
        case kValuesConverted: headCell(m_h.unit + QStringLiteral(" / Состояние"), 120); break;
        case kValuesBoth:
            headCell(QStringLiteral("Значение AЦП / Состояние"), 120);
            headCell(m_h.unit, 60);
            break;
        default: headCell(QStringLiteral("Значение AЦП/ Состояние"), 120); break;
        }
        m_out.text("</TR>");
        m_out.text(kEol);
    }

    void headCell(const QString &s, int width)
    {
        // Width 60 is used only for the unit column of the both layout.
        m_out.text(width == 60 ? "<TD ALIGN=CENTER WIDTH=60>" : "<TD ALIGN=CENTER WIDTH=120>");
        m_out.escaped(s);
        m_out.text("</TD>");
    }

    // A cell; plain cells hold digits, dates and times, which need neither
    // escaping nor encoding.
    void cell(std::string_view s, const char *colour, bool span = false, bool plain = false)
    {
        // A cell with neither a colour nor a span gets the short fixed tag.
        if (!colour && !span) {
            m_out.bytes("<TD ALIGN=CENTER WIDTH=120>");
        } else {
            // Spanning cells are 180 wide across two columns; the tag is closed after the optional
            // colour.
            m_out.bytes(span ? "<TD ALIGN=CENTER WIDTH=180 COLSPAN=2" : "<TD ALIGN=CENTER WIDTH=120");
            if (colour) {
                m_out.bytes(" BGCOLOR=\"");
                m_out.bytes(colour);
                m_out.bytes("\"");
            }
            m_out.bytes(">");
        }
        if (plain)
            m_out.bytes(s);
        else
            m_out.escaped(s);
        m_out.bytes("</TD>");
    }

    int m_valueType;
    const THeaderTexts &m_h;
    TEncodedOutput &m_out;
    bool m_tableOpen = false;
};

// ------------------------------------------------------------ delimited text

class DelimitedWriter : public TReportRowSink
{
public:
    DelimitedWriter(const TReportRequest &request, const THeaderTexts &h, TEncodedOutput &out)
        : m_valueType(request.valueType), m_h(h), m_out(out) {}

    void header()
    {
        line(QStringLiteral("ACP DATA"));
        line(QStringLiteral("Датчик: ") + m_h.address);
        line(QStringLiteral("Шлейф: ") + m_h.loop);
        line(QStringLiteral("Pаздел: ") + (m_h.zoneNumber.isEmpty() ? QStringLiteral("не задан") : m_h.zoneNumber));
        if (m_h.typeLineWanted)
            line(currentTypeLine(m_h, false));
        line(periodLine(m_h));
        line(m_h.valueTypeLine);
        m_out.text(kEol);
    }

    void row(const TReportRow &r) override
    {
        m_out.text(r.date);
        m_out.text(" ");
        m_out.text(r.clock);
        // Date and time share the first field, joined by a space. Each later field starts with a
        // comma and a tab.
        m_out.text(", \t");
        if (r.kind != TReportRow::Kind::Sample) {
            // Only non-sample text goes through tsvField; sample texts are written as they are.
            m_out.text(tsvField(r.text));
        } else if (showsConvertedOnly(m_valueType)) {
            m_out.text(r.convertedText);
        } else {
            m_out.text(r.adcText);
            if (showsBoth(m_valueType)) {
                m_out.text(", \t");
                m_out.text(r.convertedText);
            }
        }
        m_out.text(kEol);
    }

    void footer(const std::vector<QString> &summary)
    {
        // A blank line separates the rows from the summary.
        m_out.text(kEol);
        for (const QString &s : summary)
            line(s);
    }

private:
    // Loop type names come from the ADC service's lists.
    void line(const QString &s)
    {
        m_out.text(tsvField(s));
        m_out.text(kEol);
    }

    int m_valueType;
    const THeaderTexts &m_h;
    TEncodedOutput &m_out;
};

// ------------------------------------------------------------------- XML

class XmlWriter : public TReportRowSink
{
public:
    XmlWriter(const TReportRequest &request, const THeaderTexts &h, TEncodedOutput &out)
        : m_valueType(request.valueType), m_h(h), m_out(out) {}

    void header()
    {
        m_out.text("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>");
        m_out.text(kEol);
        m_out.text("<ТАБЛИЦА Название=\"");
        m_out.escaped(QStringLiteral("Данные за интервал времени: c ") + m_h.periodBegin + QStringLiteral(" по ")
                      + m_h.periodEnd);
        m_out.text("\" Описание=\"\">");
        m_out.text(kEol);
        // The four elements written here stay open, each nested in the one before. footer closes
        // them in reverse order, while ВИД closes itself.
        element("ДАТЧИК", "Номер", m_h.address);
        element("ШЛЕЙФ", "Номер", m_h.loop);
        element("РАЗДЕЛ", "Номер", m_h.zoneNumber.isEmpty() ? QStringLiteral("не задан") : m_h.zoneNumber);
        // The type element is still written, with an empty name, when no type line is wanted, so
        // the closing tags in footer always match.
        element("ТИП", "Название", m_h.typeLineWanted ? currentTypeLine(m_h, false) : QString());
        m_out.text("<ВИД Название=\"");
        m_out.escaped(m_h.valueTypeLine);
        m_out.text("\"/>");
        m_out.text(kEol);
        // The ADC field's description is one literal for the both layout and another for ADC
        // alone.
        m_adcDescription = m_valueType == kValuesBoth ? "АЦП" : "AЦП";
        // The unit is kept as a std::string, so each row can pass it to field as a string_view.
        m_unit = m_h.unit.toStdString();
    }

    void row(const TReportRow &r) override
    {
        m_out.text("<ЗНАЧЕНИЕ>");
        field("1", "Дата", {}, r.date);
        field("2", "Время", {}, r.clock);
        if (r.kind != TReportRow::Kind::Sample) {
            // Non-sample rows put their text in field 3 with an empty description.
            field("3", "Значение(Состояние)", {}, r.text);
        } else if (showsConvertedOnly(m_valueType)) {
            // The unit has its own attribute: the value goes without it.
            field("3", "Значение(Состояние)", m_unit, r.convertedNumber);
        } else {
            field("3", "Значение(Состояние)", m_adcDescription, r.adcText);
            // With both values shown, field 4 carries the converted number, with the unit as its
            // description.
            if (showsBoth(m_valueType))
                field("4", "ПересчитанныеЗначения", m_unit, r.convertedNumber);
        }
        m_out.text("</ЗНАЧЕНИЕ>");
        m_out.text(kEol);
    }

    void footer(const std::vector<QString> &summary)
    {
        m_out.text("</ТИП></РАЗДЕЛ></ШЛЕЙФ></ДАТЧИК>");
        m_out.text(kEol);
        m_out.text("<ИНФОРМАЦИЯ Сообщение=\"");
        // The summary lines are joined in one attribute, with a CR LF character reference between
        // lines and none before the first.
        for (std::size_t i = 0; i < summary.size(); ++i) {
            if (i)
                m_out.text("&#13;&#10;");
            m_out.escaped(summary[i]);
        }
        m_out.text("\"/>");
        m_out.text(kEol);
        m_out.text("</ТАБЛИЦА>");
        m_out.text(kEol);
    }

private:
    void element(std::string_view name, std::string_view attribute, const QString &value)
    {
        m_out.text("<");
        m_out.text(name);
        m_out.text(" ");
        m_out.text(attribute);
        m_out.text("=\"");
        m_out.escaped(value);
        m_out.text("\">");
        m_out.text(kEol);
    }

    void field(std::string_view number, std::string_view name, std::string_view description, std::string_view value)
    {
        m_out.text("<ПОЛЕ Номер=\"");
        m_out.text(number);
        m_out.text("\" НазваниеПоля=\"");
        m_out.text(name);
        m_out.text("\" Описание=\"");
        // The description and the value are escaped, while the number and the field name are
        // literals written as they are.
        m_out.escaped(description);
        m_out.text("\" Значение=\"");
        m_out.escaped(value);
        m_out.text("\"/>");
    }

    int m_valueType;
    const THeaderTexts &m_h;
    TEncodedOutput &m_out;
    std::string_view m_adcDescription;
    std::string m_unit;
};

// Sets the call order every writer needs: header before the rows, and footer only after
// walkHistory returns, with the walk's summary turned into lines.
template <typename Writer>
TReportSummary run(const TReportRequest &request, const TConfigLists *lists, TEncodedOutput &out)
{
    // h is declared before the writer, so it outlives the writer that keeps a reference to it.
    const THeaderTexts h = headerTexts(request, lists);
    Writer writer(request, h, out);
    writer.header();
    const TReportSummary summary = walkHistory(request, lists, writer);
    writer.footer(summaryLines(summary, lists));
    return summary;
}

} // namespace

TReportSummary writeTextReport(TTextFormat format, const TReportRequest &request, const TConfigLists *lists,
                               TEncodedOutput &out)
{
    switch (format) {
    case TTextFormat::Html: return run<HtmlWriter>(request, lists, out);
    case TTextFormat::Delimited: return run<DelimitedWriter>(request, lists, out);
    case TTextFormat::Xml: return run<XmlWriter>(request, lists, out);
    }
    // Reached only for a value outside the enum; nothing is written and the summary is empty.
    return {};
}

} // namespace sardon::sensorlog::reports
