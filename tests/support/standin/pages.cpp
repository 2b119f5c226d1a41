#include "tests/support/standin/pages.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace StandIn {

namespace {

// A JavaScript string literal that stays one even inside <script>: "</script>" in the
// value cannot end the element early.
QByteArray ScriptString(const QString& value) {
    QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2).replace("<", "\\u003c").replace(">", "\\u003e");
}

}  // namespace

QByteArray LogoutPage() {
    return QByteArrayLiteral(
        "<!DOCTYPE html>\n"
        "<html><head><meta charset=\"utf-8\"><title>Signed out</title></head>\n"
        "<body><p>You are signed out.</p></body></html>\n");
}

QByteArray SignInPage(const QString& email, const QString& token) {
    // The client registers its blur listener about half a second after it sees the title,
    // so the field is left twice, well after that, before the token is handed over. A page
    // without focus (a browser in the background, a test) gets no blur from blur(), so it
    // is sent one.
    return QByteArrayLiteral(
               "<!DOCTYPE html>\n"
               "<html><head><meta charset=\"utf-8\"><title>corvel - Log In</title>\n"
               "<style>body{font-family:sans-serif;margin:3em}input{font-size:1.2em}</style>\n"
               "</head><body>\n"
               "<h1>Log In</h1>\n"
               "<p><label>E-mail address <input type=\"email\" autocomplete=\"off\"></label></p>\n"
               "<p>Trial sign-in: you are signed in automatically in a moment.</p>\n"
               "<script>\n"
               "(function () {\n"
               "  var email = ") +
           ScriptString(email) + QByteArrayLiteral(";\n  var token = ") + ScriptString(token) +
           QByteArrayLiteral(
               ";\n"
               "  var field = document.getElementsByTagName('input')[0];\n"
               "  function leaveField() {\n"
               "    field.focus();\n"
               "    if (document.hasFocus() && document.activeElement === field) {\n"
               "      field.blur();\n"
               "    } else {\n"
               "      field.dispatchEvent(new FocusEvent('blur'));\n"
               "    }\n"
               "  }\n"
               "  setTimeout(function () { field.focus(); field.value = email; }, 800);\n"
               "  setTimeout(leaveField, 1600);\n"
               "  setTimeout(leaveField, 2200);\n"
               "  setTimeout(function () { document.title = 'deviceTokenReady:' + token; }, "
               "2800);\n"
               "})();\n"
               "</script>\n"
               "</body></html>\n");
}

}  // namespace StandIn
