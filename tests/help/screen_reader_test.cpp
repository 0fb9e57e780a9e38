#include "help/frm_info.h"
#include "help/help_picture_view.h"
#include "help/help_text.h"
#include "help/module1.h"
#include "support/game_fixture.h"
#include "support/help_window.h"
#include "support/watchdog.h"
#include "ui/keys.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

using testing_support::GameFixture;

// What a screen reader was sent: the kind of event, the widget, and the widget's accessible
// name at that moment.
struct Sent {
    QAccessible::Event type;
    QObject* object;
    QString name;
};

std::vector<Sent>* recording = nullptr;

// How news reaches a screen reader: QAccessibleAnnouncementEvent from Qt 6.8 on, the widget
// shown again before it.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
constexpr QAccessible::Event newsEvent = QAccessible::Announcement;
#else
constexpr QAccessible::Event newsEvent = QAccessible::ObjectShow;
#endif

// The text a sent event gives the screen reader: an announcement's message, or the name of
// the object it is about.
QString textOf(QAccessibleEvent* event) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement) {
        return static_cast<QAccessibleAnnouncementEvent*>(event)->message();
    }
#endif
    const QAccessibleInterface* iface = event->accessibleInterface();
    return iface ? iface->text(QAccessible::Name) : QString();
}

void record(QAccessibleEvent* event) {
    if (recording == nullptr) {
        return;
    }
    // Qt 6.11 tells of a destroyed widget from QWidget's destructor, when the rest of it is
    // gone already: nothing of it can be read then.
    const bool destroyed = event->type() == QAccessible::ObjectDestroyed;
    recording->push_back({event->type(), event->object(), destroyed ? QString() : textOf(event)});
}

QPlatformAccessibility& platformAccessibility() {
    return *QGuiApplicationPrivate::platformIntegration()->accessibility();
}

// Accessibility on, as when a screen reader listens, from before the windows are built: Qt
// makes a widget's QAccessibleInterface at its first event. What would go to the screen reader
// is recorded instead.
class ScreenReaderListening {
public:
    ScreenReaderListening() {
        recording = &sent;
        previous_ = QAccessible::installUpdateHandler(record);
        platformAccessibility().setActive(true);
    }
    ~ScreenReaderListening() {
        platformAccessibility().setActive(false);
        QAccessible::installUpdateHandler(previous_);
        recording = nullptr;
    }
    ScreenReaderListening(const ScreenReaderListening&) = delete;
    ScreenReaderListening& operator=(const ScreenReaderListening&) = delete;

    std::vector<Sent> sent;

private:
    QAccessible::UpdateHandler previous_;
};

QAccessibleInterface& accessibleOf(QWidget& widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&widget);
    if (iface == nullptr) {
        throw std::runtime_error("no accessible object");
    }
    return *iface;
}

QString sourceText(const char* path) {
    QFile file(QString::fromUtf8(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return QString::fromUtf8(file.readAll());
}

class ScreenReader : public ScreenReaderListening, public GameFixture {
protected:
    // What the chances label was announced with, in order.
    std::vector<QString> announcements() {
        std::vector<QString> texts;
        for (const Sent& s : sent) {
            if (s.type == newsEvent) {
                EXPECT_EQ(s.object, &form().lblChances) << "announced: " << s.name.toStdString();
                texts.push_back(s.name);
            }
        }
        return texts;
    }

    void crashOnNextTick() {
        form().wall(2).setHeight(2000);
        form().myself.setTop(1999);
    }
};

TEST_F(ScreenReader, TheWindowsAndThePlayfieldSayWhatTheyAre) {
    help::FrmInfo frmInfo([](ui::Form&) {});
    // A screen reader reads windows that are shown; Qt 6.11 names no hidden window.
    form().show();
    frmInfo.show();
    struct Case {
        const char* what;
        QWidget& widget;
        QAccessible::Role role;
        QString name;
    };
    const std::vector<Case> cases = {
        {"game window", form(), QAccessible::Window, "Korravane"},
        {"playfield", form().boundary, QAccessible::Canvas, "Playfield"},
        {"score", form().lblScore, QAccessible::StatusBar, "Score"},
        {"chances", form().lblChances, QAccessible::Notification, "Chances remaining"},
        {"credit line", form().Label1, QAccessible::StaticText, "Made by the Korravane team"},
        {"help window", frmInfo, QAccessible::Dialog, "Help"},
        {"help picture", frmInfo.picture, QAccessible::Graphic, ""},
        {"Close", frmInfo.Command1, QAccessible::Button, "Close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QAccessibleInterface& iface = accessibleOf(c.widget);
        EXPECT_EQ(iface.role(), c.role);
        EXPECT_EQ(iface.text(QAccessible::Name), c.name);
    }

    // The playfield tells what is on it.
    const QString playfield = accessibleOf(form().boundary).text(QAccessible::Description);
    for (const char* thing : {"ceiling", "floor", "yellow box", "Up", "Right", "chance"}) {
        EXPECT_TRUE(playfield.contains(QString::fromUtf8(thing))) << thing;
    }
    // The status labels are named by what they show.
    form().Timer1_Timer();
    EXPECT_EQ(accessibleOf(form().lblScore).text(QAccessible::Name),
              "You have scored 0 points upto now");
    EXPECT_EQ(accessibleOf(form().lblChances).text(QAccessible::Name), "6 chances remaining");
}

TEST_F(ScreenReader, TheHelpPictureIsAnImageDescribedByItsTextThenTheEnglish) {
    help::FrmInfo frmInfo([](ui::Form&) {});
    const QString expected = help::readableText(sourceText(HELP_TXT)) + "\n\n" +
                             help::readableText(sourceText(HELP_EN_TXT));

    // The image is in the help window's tree, beside the Close button.
    QAccessibleInterface& window = accessibleOf(frmInfo);
    std::optional<int> image;
    for (int i = 0; i < window.childCount(); ++i) {
        if (window.child(i)->role() == QAccessible::Graphic) {
            image = i;
        }
    }
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(window.child(*image)->text(QAccessible::Description), expected);
    // The window reads out the same as it opens.
    EXPECT_EQ(window.text(QAccessible::Description), expected);
    EXPECT_TRUE(expected.startsWith(
        QString::fromUtf8("ක්‍රීඩා කරන ආකාරය\n")));
    EXPECT_TRUE(expected.endsWith("Points for one step:\n10 × (number of chances / 2) + 10"));
}

// A screen reader may start after the game: the windows were built with nobody listening.
TEST(ScreenReaderStartedLater, FindsTheSameRoles) {
    testing_support::FakeServices fake;
    ui::ScopedServices scoped{fake};
    ui::Integer savedinterval;
    game::Form1 form(game::HelpLink{savedinterval, [] {}});
    form.load();
    help::FrmInfo frmInfo([](ui::Form&) {});

    ScreenReaderListening listening;

    struct Case {
        const char* what;
        QWidget& widget;
        QAccessible::Role role;
    };
    for (const Case& c : {Case{"game window", form, QAccessible::Window},
                          Case{"playfield", form.boundary, QAccessible::Canvas},
                          Case{"score", form.lblScore, QAccessible::StatusBar},
                          Case{"chances", form.lblChances, QAccessible::Notification},
                          Case{"help window", frmInfo, QAccessible::Dialog},
                          Case{"help picture", frmInfo.picture, QAccessible::Graphic}}) {
        EXPECT_EQ(accessibleOf(c.widget).role(), c.role) << c.what;
    }
}

// A screen reader reads the status bar of the window that has the keyboard. None of the game
// window's controls takes it, so the window takes it itself as it opens after the help window,
// and the screen reader is told.
TEST(ScreenReaderAtStartup, FollowsTheKeyboardIntoTheGameWindowAsItOpens) {
    testing_support::FakeServices fake;
    ui::ScopedServices scoped{fake};
    ScreenReaderListening listening;
    help::Module1 module1;
    testing_support::leaveHelpWindow(testing_support::Leave::CloseButton);
    {
        testing_support::Watchdog watchdog("the startup help window to close");
        module1.Main();
    }
    game::Form1& form = module1.Form1();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    ASSERT_NE(QApplication::focusWidget(), nullptr) << "the keyboard is nowhere";
    EXPECT_EQ(QApplication::focusWidget()->window(), &form);
    QList<QObject*> gameWindow{&form};
    for (QWidget* control : form.findChildren<QWidget*>()) {
        gameWindow.append(control);
    }
    const std::vector<Sent>& sent = listening.sent;
    const auto focusTold = std::find_if(sent.rbegin(), sent.rend(),
                                        [](const Sent& s) { return s.type == QAccessible::Focus; });
    ASSERT_NE(focusTold, sent.rend()) << "the screen reader was told of no focus";
    EXPECT_TRUE(gameWindow.contains(focusTold->object)) << "told last of a focus elsewhere";
}

// The English follows the picture line for line: the same headings, blank lines, indents and
// table columns, so that a change to one text that is not made to the other shows.
TEST(HelpTranslation, FollowsThePictureTextLineForLine) {
    const QStringList picture = sourceText(HELP_TXT).split('\n');
    const QStringList english = sourceText(HELP_EN_TXT).split('\n');
    ASSERT_EQ(picture.size(), english.size());
    auto shape = [](const QString& line) {
        const qsizetype indent =
            line.size() - QString(line).remove(QRegularExpression("^ +")).size();
        return std::tuple(line.trimmed().isEmpty(), line.startsWith("# "), indent, line.count('\t'),
                          line.count(QString::fromUtf8("—")));
    };
    for (qsizetype i = 0; i < picture.size(); ++i) {
        EXPECT_EQ(shape(picture[i]), shape(english[i])) << "line " << i + 1;
    }
}

TEST(HelpText, ReadsTheLineFormatAsPlainLines) {
    struct Case {
        const char* source;
        const char* readable;
    };
    for (const Case c : {
             Case{"# Heading\nbody", "Heading\nbody"},
             Case{"  \xe2\x86\x91\tUp\t\xe2\x80\x94 key", "\xe2\x86\x91 Up \xe2\x80\x94 key"},
             Case{"one\n\n\n\ntwo\n", "one\n\ntwo"},
             Case{"\n\nfirst", "first"},
         }) {
        EXPECT_EQ(help::readableText(QString::fromUtf8(c.source)), QString::fromUtf8(c.readable))
            << c.source;
    }
}

TEST_F(ScreenReader, ALostChanceIsAnnouncedAsTheChancesLabelReads) {
    form().Timer1_Timer();
    sent.clear();
    crashOnNextTick();

    form().Timer1_Timer();

    EXPECT_EQ(announcements(), std::vector<QString>{"5 chances remaining"});
}

TEST_F(ScreenReader, AnExtraChanceIsAnnouncedAtTheTickThatShowsIt) {
    form().Timer1_Timer();
    for (int i = 16; i <= 31; ++i) {
        form().wall(i).setTop(5000); // every floor low: the step goes ahead
    }
    form().score = form().nextbonus;
    press(ui::vbKeyRight);
    sent.clear();

    form().Timer1_Timer();

    EXPECT_EQ(announcements(), std::vector<QString>{"7 chances remaining"});
}

TEST_F(ScreenReader, TheFirstTickAnnouncesTheChancesAndNothingElseIsAnnounced) {
    sent.clear();
    form().Timer1_Timer();
    EXPECT_EQ(announcements(), std::vector<QString>{"6 chances remaining"});

    // The score changes on most ticks: it is there to be read, not announced.
    sent.clear();
    form().score = 1234;
    form().Timer1_Timer();
    EXPECT_TRUE(announcements().empty());
}

TEST_F(ScreenReader, ATickThatRewritesTheSameTextsSendsNothing) {
    form().Timer1_Timer();
    sent.clear();

    for (int tick = 0; tick < 3; ++tick) {
        form().Timer1_Timer();
    }

    std::vector<QAccessible::Event> fromLabels;
    for (const Sent& s : sent) {
        if (s.object == &form().lblScore || s.object == &form().lblChances) {
            fromLabels.push_back(s.type);
        }
    }
    EXPECT_TRUE(fromLabels.empty()) << fromLabels.size() << " events, the first of type 0x"
                                    << std::hex << int(fromLabels.front());
}

} // namespace
