/*
 * Renders the login page and the dashboard as complete HTML documents, and events as lines of CSV.
 * RenderDashboard joins the sections, each of which queries the store or the catalog as it is
 * drawn, and Page puts the frame around them. The editor script in the page then sends edits back,
 * using the key, revision and anti-forgery value that the markup carries. No state is kept here,
 * so each call shows the data of that moment.
 */
#include "liveops/internal/DashboardPage.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "liveops/internal/Charts.h"
#include "liveops/internal/EventIngest.h"

namespace liveops {

namespace {

const char* const Style = R"css(
body{font-family:DejaVu Sans,Arial,sans-serif;margin:0;background:#f4f5f7;color:#1f2933}
header{background:#1f3a5f;color:#fff;padding:10px 20px;display:flex;justify-content:space-between;align-items:center}
header a{color:#fff}
header button{color:#1f3a5f;background:#fff;border:0;border-radius:4px;padding:4px 10px}
main{padding:12px 20px;display:grid;grid-template-columns:repeat(auto-fit,minmax(660px,1fr));gap:16px}
section{background:#fff;border-radius:6px;padding:12px 16px;box-shadow:0 1px 2px #0002}
h2{font-size:16px;margin:4px 0 10px}
table{border-collapse:collapse;width:100%;font-size:12px}
td,th{border-bottom:1px solid #e4e7eb;padding:4px;text-align:left;vertical-align:top}
pre{white-space:pre-wrap;word-break:break-all;margin:0;max-height:9em;overflow:auto;font-size:11px}
textarea{width:100%;min-height:11em;font-family:DejaVu Sans Mono,monospace;font-size:12px}
.result{font-size:12px;margin:4px 0 12px;white-space:pre-wrap}
.result.refused{color:#b91c1c}.result.saved{color:#047857}
.config{border-top:1px solid #e4e7eb;padding-top:8px}
.notice{font-size:12px;background:#fef3c7;padding:6px 8px;border-radius:4px}
)css";

// The format yields only digits, dashes, colons and a space, so callers put the result into HTML
// and CSV without escaping.
std::string Time(std::int64_t ms) { return UtcText(ms, "%Y-%m-%d %H:%M:%S"); }

// The body is inserted as it is, so whoever builds it must have escaped its text. RenderDashboard
// searches for the plain body tag written here; giving that tag attributes would break its
// replacement.
std::string Page(const std::string& body) {
    return "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Bexmoor live-ops</title><style>" +
           std::string(Style) + "</style></head><body>" + body + "</body></html>";
}

// Text that is not JSON comes back unchanged, so the operator can still see and repair it. The
// ordered type keeps the members in their stored order, and the added line breaks are not stored,
// since Edit compacts what it saves.
std::string Pretty(const std::string& json) {
    auto doc = nlohmann::ordered_json::parse(json, nullptr, false);
    return doc.is_discarded() ? json : doc.dump(2);
}

std::string ActivitySection(IStore& store, int days) {
    auto activity = store.ActivityPerDay(days);
    // The chart runs opposite to the store's order; the table below walks the list backwards and
    // so returns to that order.
    std::reverse(activity.begin(), activity.end());
    std::vector<std::string> labels;
    Series sessions{"sessions", "#2563eb", {}}, players{"players", "#f59e0b", {}};
    for (const auto& d : activity) {
        // Drops the year to keep the axis labels short: 2031-05-17 becomes 05-17. The length test
        // matters because substr throws when the start lies past the end.
        labels.push_back(d.Day.size() >= 10 ? d.Day.substr(5) : d.Day);
        sessions.Values.push_back(double(d.Sessions));
        players.Values.push_back(double(d.Players));
    }
    std::string html = "<section id=\"activity\"><h2>Sessions and players per day</h2>" +
                       BarChart("chart-activity", labels, {sessions, players});
    html += "<table><tr><th>day</th><th>sessions</th><th>players</th></tr>";
    for (auto it = activity.rbegin(); it != activity.rend(); ++it)
        html += "<tr><td>" + HtmlEscape(it->Day) + "</td><td>" + std::to_string(it->Sessions) + "</td><td>" +
                std::to_string(it->Players) + "</td></tr>";
    return html + "</table></section>";
}

std::string TypesSection(IStore& store) {
    auto types = store.EventsPerType();
    std::vector<std::string> labels;
    std::vector<double> values;
    // Summed from the same rows as the bars, so the heading and the chart agree; the counts become
    // doubles only for drawing.
    std::int64_t total = 0;
    for (const auto& t : types) {
        labels.push_back(t.Type);
        values.push_back(double(t.Count));
        total += t.Count;
    }
    return "<section id=\"types\"><h2>Events per type (" + std::to_string(total) +
           " in all) <a href=\"/export/events.csv\">CSV</a></h2>" +
           HorizontalBars("chart-types", labels, values, "#10b981") + "</section>";
}

std::string FunnelSection(IStore& store) {
    auto funnel = store.LevelFunnel();
    std::vector<std::string> labels;
    Series started{"started", "#6366f1", {}}, finished{"finished", "#22c55e", {}};
    std::string rows;
    for (const auto& f : funnel) {
        labels.push_back("L" + std::to_string(f.Level));
        started.Values.push_back(double(f.Started));
        finished.Values.push_back(double(f.Finished));
        char stars[32];
        // A level nobody has finished shows 0.00 instead of dividing by zero; 7 stars over 3
        // finishes show 2.33.
        std::snprintf(stars, sizeof stars, "%.2f", f.Finished ? double(f.Stars) / double(f.Finished) : 0.0);
        rows += "<tr><td>" + std::to_string(f.Level) + "</td><td>" + std::to_string(f.Started) + "</td><td>" +
                std::to_string(f.Finished) + "</td><td>" + stars + "</td></tr>";
    }
    return "<section id=\"funnel\"><h2>Level funnel</h2>" + BarChart("chart-funnel", labels, {started, finished}) +
           "<table><tr><th>level</th><th>started</th><th>finished</th><th>stars per finish</th></tr>" + rows +
           "</table></section>";
}

std::string LogsSection(IStore& store, int count) {
    // The table holds at most the rows asked for here, while the heading counts the logs with a
    // separate query, so the two numbers can differ.
    auto logs = store.LatestLogs(count);
    std::string html = "<section id=\"logs\"><h2>Latest error logs (" + std::to_string(store.CountLogs()) +
                       " in all)</h2><table><tr><th>received</th><th>type</th><th>project</th><th>uid</th>"
                       "<th>log and trace</th></tr>";
    // The colspan equals the number of header cells above and has to change with them.
    if (logs.empty()) html += "<tr><td colspan=\"5\">no error logs yet</td></tr>";
    // Long logs and ids are shortened before escaping, so no entity is cut in half and one huge
    // trace cannot swell the page.
    for (const auto& l : logs)
        html += "<tr class=\"log\"><td>" + Time(l.ReceivedAtMs) + "</td><td>" + HtmlEscape(l.Type) + "</td><td>" +
                HtmlEscape(l.Project) + "</td><td>" + HtmlEscape(Utf8Prefix(l.Uid, 16)) + "</td><td><pre>" +
                HtmlEscape(Utf8Prefix(l.Log, 4000)) + "</pre></td></tr>";
    return html + "</table></section>";
}

std::string ConfigsSection(const ConfigCatalog& catalog) {
    std::string html = "<section id=\"configs\"><h2>Configurations</h2>";
    for (const auto& notice : catalog.Notices()) html += "<p class=\"notice\">" + HtmlEscape(notice) + "</p>";
    for (const auto& c : catalog.Configs()) {
        std::string key = HtmlEscape(c.Key);
        // The revision is written twice: data-revision is what the script sends with a save, the
        // span is only for reading. Escaping the text matters inside the textarea too, where a
        // closing tag within the data would otherwise end the field early.
        html += "<form class=\"config\" data-key=\"" + key + "\" data-revision=\"" + std::to_string(c.Revision) +
                "\"><b>" + HtmlEscape(c.Ident) + "</b> <small>(" + key + ", project " + HtmlEscape(c.ProjectIdent) +
                ", revision <span class=\"revision\">" + std::to_string(c.Revision) + "</span>, saved " +
                Time(c.UpdatedAtMs) + " UTC)</small><textarea name=\"data\" id=\"config-" + key +
                "\" spellcheck=\"false\">" + HtmlEscape(Pretty(c.Data)) +
                "</textarea><button type=\"submit\" id=\"save-" + key +
                "\">Check and save</button><div class=\"result\" id=\"result-" + key + "\"></div></form>";
    }
    return html + "</section>";
}

// Takes over the submit of each configuration form and posts the text with the revision the page
// was drawn with. After a save it stores the new revision in the form, so a second save from the
// same page is not taken for an outdated one. A refusal, a failed request or an answer that is not
// JSON leaves the typed text in place and shows the reason. Results are set through textContent,
// so they are shown as text and not read as markup.
const char* const EditorScript = R"js(
for (const form of document.querySelectorAll('form.config')) {
  form.addEventListener('submit', async (ev) => {
    ev.preventDefault();
    const key = form.dataset.key, out = form.querySelector('.result');
    out.className = 'result'; out.textContent = 'checking…';
    try {
      const r = await fetch('/api/configs/' + encodeURIComponent(key), {method: 'POST',
        headers: {'Content-Type': 'application/json', 'X-Liveops-Csrf': document.body.dataset.csrf},
        body: JSON.stringify({data: form.querySelector('textarea').value, revision: Number(form.dataset.revision)})});
      const answer = await r.json();
      if (answer.saved) {
        form.dataset.revision = answer.revision;
        form.querySelector('.revision').textContent = answer.revision;
        out.className = 'result saved'; out.textContent = 'Saved as revision ' + answer.revision + '.';
      } else {
        out.className = 'result refused'; out.textContent = 'Refused: ' + (answer.problems || []).join('\n');
      }
    } catch (e) { out.className = 'result refused'; out.textContent = 'Refused: ' + e; }
  });
}
)js";

// Quotes a field only when needed and doubles the quotes inside it: a,"b" becomes "a,""b""", and
// =1+1 becomes "'=1+1". A text such as -5 gets the apostrophe as well, so numeric columns go
// through Opt instead.
std::string CsvField(const std::string& s) {
    bool quote = s.find_first_of(",\"\r\n") != std::string::npos;
    // A leading =, +, - or @ (or a tab or carriage return before one) would run as a formula in
    // a spreadsheet: the field is quoted and prefixed so it stays text.
    bool formula = !s.empty() && std::string_view("=+-@\t\r").find(s[0]) != std::string_view::npos;
    if (!quote && !formula) return s;
    std::string out = "\"";
    if (formula) out += '\'';
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// A missing value gives an empty field, which keeps it distinct from a real 0.
std::string Opt(const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : ""; }

}  // namespace

std::string RenderLoginPage(const std::string& nonce, const std::string& message) {
    std::string body =
        "<header><b>Bexmoor live-ops</b></header><main><section><h2>Log in</h2>"
        "<p>Enter the dashboard token the service printed at its first start.</p>"
        "<form method=\"post\" action=\"/login\"><input type=\"password\" name=\"token\" id=\"token\" size=\"60\" "
        "autocomplete=\"current-password\" autofocus> <button type=\"submit\" id=\"login\">Log in</button></form>";
    if (!message.empty()) body += "<p class=\"result refused\" id=\"login-message\">" + HtmlEscape(message) + "</p>";
    (void)nonce;
    // This page carries no script, so it has no use for the nonce.
    return Page(body + "</section></main>");
}

// The anti-forgery value is placed twice because it travels in two ways: the logout form posts it
// as a hidden field, while the editor script sends it as a request header.
std::string RenderDashboard(IStore& store, const ConfigCatalog& catalog, const std::string& csrf,
                            const std::string& nonce, const DashboardView& view) {
    std::string body =
        "<header><b>Bexmoor live-ops</b><form method=\"post\" action=\"/logout\"><input type=\"hidden\" "
        "name=\"csrf\" value=\"" +
        HtmlEscape(csrf) + "\"><button type=\"submit\">Log out</button></form></header><main>";
    body += ActivitySection(store, view.Days) + TypesSection(store) + FunnelSection(store) +
            LogsSection(store, view.LogCount) + ConfigsSection(catalog);
    // The script comes after the sections because it looks up the forms as soon as it runs. Under
    // a Content-Security-Policy with nonces, the browser runs it only if the response header names
    // the same nonce.
    body += "</main><script nonce=\"" + HtmlEscape(nonce) + "\">" + EditorScript + "</script>";
    std::string page = Page(body);
    // The anti-forgery value rides on <body> for the editor script.
    auto at = page.find("<body>");
    // The first match is the tag from Page, as nothing before it contains that text; 6 is its
    // length.
    page.replace(at, 6, "<body data-csrf=\"" + HtmlEscape(csrf) + "\">");
    return page;
}

// The names must stay in the order in which EventCsvLine writes its eleven fields.
std::string EventsCsvHeader() { return "id,received_utc,day,type,uid,event_id,session_id,level,reason,stars,body\r\n"; }

std::string EventCsvLine(std::int64_t id, const EventRecord& e) {
    // The id, the time and the optional numbers cannot contain a comma or quote and are written
    // bare; the text fields go through CsvField. A body with line breaks stays one record because
    // it is quoted.
    return std::to_string(id) + "," + Time(e.ReceivedAtMs) + "," + CsvField(e.Day) + "," + CsvField(e.Type) + "," +
           CsvField(e.Uid) + "," + CsvField(e.EventId) + "," + Opt(e.SessionId) + "," + Opt(e.Level) + "," +
           CsvField(e.Reason) + "," + Opt(e.Stars) + "," + CsvField(e.Body) + "\r\n";
}

}  // namespace liveops
