#include "scriptedclose.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTextStream>

bool ScriptedClose::parseWay(const QString &text, Way *way)
{
    static const std::pair<const char *, Way> ways[] = {
        {"sair", Way::SairButton}, {"alt-s", Way::AltS}, {"close-box", Way::CloseBox}};
    for (const auto &[name, value] : ways) {
        if (text == QLatin1String(name)) {
            *way = value;
            return true;
        }
    }
    return false;
}

ScriptedClose::ScriptedClose(Way way, QObject *parent) : QObject(parent), m_way(way)
{
    // A timer of the host's thread: it fires in whichever event loop runs,
    // the host's own or a modal one inside the library.
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &ScriptedClose::poll);
    m_timer.start();
}

void ScriptedClose::poll()
{
    QWidget *window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activeWindow();
    if (!window || !window->isVisible() || m_handled.contains(window))
        return;
    // Keys and shortcuts reach only the active window: a window shown but not
    // yet activated (a loaded machine) is pushed at a later turn.
    if (!window->isActiveWindow())
        return;
    // One action per window: a window that stays open after it is not
    // pushed again.
    m_handled.insert(window);
    QTextStream out(stdout);
    if (auto *box = qobject_cast<QMessageBox *>(window)) {
        out << "sumario-host: answered \"" << box->text() << "\"\n";
        out.flush();
        QTest::keyClick(box, Qt::Key_Return);
        return;
    }
    out << "sumario-host: closing " << window->objectName() << '\n';
    out.flush();
    closeForm(window);
}

void ScriptedClose::closeForm(QWidget *form)
{
    switch (m_way) {
    case Way::SairButton:
        if (auto *sair = form->findChild<QAbstractButton *>(QStringLiteral("B_Sair"))) {
            QTest::mouseClick(sair, Qt::LeftButton);
            return;
        }
        break;
    case Way::AltS:
        QTest::keyClick(form, Qt::Key_S, Qt::AltModifier);
        return;
    case Way::CloseBox:
        break;
    }
    form->close();
}
