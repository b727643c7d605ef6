// The two certificate pages in the main window, driven as a user drives them: typing, clicks,
// the save dialog, the dialogs of a run. The files are judged by openssl and certtool, the
// file manager is a test service on a private session bus.

#include "app/App.h"
#include "app/MainWindow.h"
#include "certificates/CertSigningRequestPage.h"
#include "certificates/CertificateBuilders.h"
#include "certificates/GenerateRun.h"
#include "certificates/SelfSignedCertPage.h"
#include "platform/foundation/threading.h"
#include "platform/xaml/controls/ComboBox.h"
#include "platform/xaml/controls/PasswordBox.h"
#include "platform/xaml/controls/ProgressRing.h"
#include "platform/xaml/controls/RadioButtons.h"
#include "platform/xaml/controls/RelativePanel.h"
#include "platform/xaml/controls/ToolTipService.h"
#include "platform/xaml/controls/VisualStateManager.h"

#include "tests/certificates/oracle.h"
#include "tests/support/event_loop.h"
#include "tests/support/files.h"
#include "tests/support/session_bus.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace Zintrel;
using foundation::as;
using foundation::hstring;
using foundation::unbox_value;
using test::file_text;
namespace fs = std::filesystem;

namespace {

// A file manager that records what it is asked to show.
class file_manager final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        shown.push_back(message.arguments().value(0).toStringList());
        connection.send(message.createReply());
        return true;
    }
    std::vector<QStringList> shown;
};

const auto* const bus = ::testing::AddGlobalTestEnvironment(new test::private_session_bus);

QString file_uri(const fs::path& path) { return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded); }

template <class T>
T* visible_widget(const std::function<bool(T*)>& accept = {})
{
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* typed = qobject_cast<T*>(widget);
        if (typed && typed->isVisible() && (!accept || accept(typed))) return typed;
    }
    return nullptr;
}

// The open content dialog (not the save dialog) and its text.
QDialog* open_content_dialog()
{
    return visible_widget<QDialog>([](QDialog* d) { return !qobject_cast<QFileDialog*>(d); });
}

QString dialog_text(QDialog* dialog)
{
    QStringList texts;
    for (auto* label : dialog->findChildren<QLabel*>())
        if (!label->text().isEmpty()) texts << label->text();
    return texts.join('\n');
}

void press_dialog_button(QDialog* dialog, const QString& text)
{
    for (auto* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "the dialog has no button " << text.toStdString();
}

// While it runs, answers the save dialog's question about replacing a file with the button and,
// when that is Yes, the run's about a key file with Replace, noting what each asked.
class questions {
public:
    explicit questions(QMessageBox::StandardButton answer)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
            if (auto* box = visible_widget<QMessageBox>()) {
                asked << box->text();
                box->button(answer)->click();
            } else if (QDialog* dialog = open_content_dialog();
                       answer == QMessageBox::Yes && dialog && dialog_text(dialog).contains("Replace the key file?")) {
                asked << dialog_text(dialog);
                for (auto* replace : dialog->findChildren<QPushButton*>())
                    if (replace->text() == "Replace") replace->click();
            }
        });
        m_timer.start();
    }
    void stop() { m_timer.stop(); }

    QStringList asked;

private:
    QTimer m_timer;
};

class CertificatePages : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_service = new QDBusConnection(QDBusConnection::connectToBus(QString::fromStdString(test::private_session_bus::s_bus.address), "file-manager"));
        ASSERT_TRUE(s_service->isConnected());
        s_manager = new file_manager;
        ASSERT_TRUE(s_service->registerVirtualObject("/org/freedesktop/FileManager1", s_manager));
        ASSERT_TRUE(s_service->registerService("org.freedesktop.FileManager1"));
    }

    static void TearDownTestSuite()
    {
        // The platform keeps the application made last until the process ends, after Qt has
        // gone: the last one must be one without a window.
        foundation::make<App>();
        // A repeat of the suite connects and registers anew.
        s_service->unregisterService("org.freedesktop.FileManager1");
        delete s_service;
        QDBusConnection::disconnectFromBus("file-manager");
        delete s_manager;
    }

    void SetUp() override
    {
        s_manager->shown.clear();
        m_dir = fs::temp_directory_path() / ("zintrel-pages-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_app = foundation::make<App>();
        m_app->OnLaunched(xaml::LaunchActivatedEventArgs(u""));
        m_window = dynamic_cast<MainWindow*>(xaml::Window::from_handle(m_app->GetMainWindowHandle()));
        ASSERT_NE(m_window, nullptr);
        QApplication::setActiveWindow(m_window->widget());
        ASSERT_TRUE(test::run_until([&] { return m_window->widget()->isVisible() && m_window->NavView()->IsLoaded(); }));
    }

    void TearDown() override
    {
        // A dialog left open by a failed check must not hold up the next test.
        while (QDialog* dialog = open_content_dialog()) dialog->reject();
        if (auto* files = visible_widget<QFileDialog>()) files->reject();
        m_window->Close();
        fs::remove_all(m_dir);
    }

    // Opens a page from the tool menu as a click does.
    std::shared_ptr<CertificatePage> open(std::uint32_t menuIndex)
    {
        auto item = as<xaml::NavigationViewItem>(m_window->NavView()->MenuItems()->GetAt(menuIndex));
        QTest::mouseClick(item->widget(), Qt::LeftButton);
        std::shared_ptr<CertificatePage> page;
        if (!test::run_until([&] {
                page = std::dynamic_pointer_cast<CertificatePage>(m_window->ContentFrame()->Content());
                return page && page->IsLoaded();
            }))
            throw std::runtime_error("the menu item does not open the page");
        return page;
    }
    std::shared_ptr<SelfSignedCertPage> self_signed() { return std::dynamic_pointer_cast<SelfSignedCertPage>(open(2)); }
    std::shared_ptr<CertSigningRequestPage> request() { return std::dynamic_pointer_cast<CertSigningRequestPage>(open(3)); }

    static xaml::FrameworkElement& named(const std::shared_ptr<xaml::Page>& page, const char16_t* name)
    {
        auto element = page->FindName(name);
        if (!element) throw std::runtime_error("no element " + foundation::to_narrow(hstring(name)));
        return *element;
    }
    template <class T>
    static std::shared_ptr<T> element(const std::shared_ptr<xaml::Page>& page, const char16_t* name)
    {
        return as<T>(named(page, name).strong_self());
    }

    // Types as a keyboard does, characters beyond ASCII included.
    static void type_into(const std::shared_ptr<xaml::TextBox>& box, const QString& text)
    {
        // Without a window manager nothing gives the window back its activation after a dialog
        // has closed, and an inactive window sees no focus changes.
        QApplication::setActiveWindow(box->widget()->window());
        auto* editor = box->editor();
        editor->setFocus();
        for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Moves the focus on, which makes a text box write its text back.
    static void leave(const std::shared_ptr<xaml::Page>& page)
    {
        element<xaml::PasswordBox>(page, u"PassphraseCtrl")->editor()->setFocus();
        QCoreApplication::processEvents();
    }
    // Clicks once the button is laid out: a click outside a button's area does nothing.
    static void click(const std::shared_ptr<xaml::ButtonBase>& button)
    {
        auto* widget = button->button();
        ASSERT_TRUE(test::run_until([&] { return widget->isVisible() && !widget->rect().isEmpty(); }));
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    static void choose_key_type(const std::shared_ptr<xaml::Page>& page, int index)
    {
        element<xaml::ComboBox>(page, u"KeyTypeCtrl")->combo()->setCurrentIndex(index);
    }

    // Answers the save dialog with a name in the test folder.
    void save_as(const std::string& name)
    {
        QFileDialog* dialog = nullptr;
        ASSERT_TRUE(test::run_until([&] { return (dialog = visible_widget<QFileDialog>()) != nullptr; }))
            << "the save dialog opens";
        dialog->setDirectory(QString::fromStdString(m_dir.string()));
        dialog->selectFile(QString::fromStdString(name));
        // Qt leaves a name field that has the focus as it is.
        if (auto* field = dialog->findChild<QLineEdit*>("fileNameEdit"); field && field->hasFocus())
            field->setText(QString::fromStdString(name));
        static_cast<QDialog*>(dialog)->accept();
    }
    // Waits for the file manager to be asked to show files.
    QStringList revealed()
    {
        EXPECT_TRUE(test::run_until([&] { return !s_manager->shown.empty(); }, std::chrono::seconds(60)))
            << "the run ends by showing its files";
        return s_manager->shown.empty() ? QStringList{} : s_manager->shown.front();
    }
    // The dialog that says the text, once it is open.
    static QDialog* dialog_saying(const QString& text)
    {
        QDialog* dialog = nullptr;
        if (!test::run_until([&] { return (dialog = open_content_dialog()) && dialog_text(dialog).contains(text); },
                             std::chrono::seconds(60)))
            throw std::runtime_error("no dialog says " + text.toStdString() +
                                     (dialog ? ", one says " + dialog_text(dialog).toStdString() : ""));
        return dialog;
    }
    static void answer(QDialog* dialog, const QString& button)
    {
        press_dialog_button(dialog, button);
        EXPECT_TRUE(test::run_until([] { return open_content_dialog() == nullptr; }));
    }
    static hstring state_of(const std::shared_ptr<xaml::Page>& page)
    {
        const auto root = std::dynamic_pointer_cast<xaml::FrameworkElement>(page->Content());
        for (const auto& group : xaml::VisualStateManager::GetVisualStateGroups(root))
            if (group->CurrentState()) return group->CurrentState()->Name;
        return u"";
    }
    std::vector<std::string> written() const
    {
        std::vector<std::string> names;
        for (const auto& [name, text] : test::listing(m_dir)) names.push_back(name);
        return names;
    }

    static inline QDBusConnection* s_service = nullptr;
    static inline file_manager* s_manager = nullptr;
    fs::path m_dir;
    std::shared_ptr<App> m_app;
    MainWindow* m_window = nullptr;
};

}  // namespace

namespace {

// What differs between the two pages where they otherwise behave alike.
struct page_kind {
    const char* name;
    std::uint32_t menu_index;
    std::int32_t default_key;
    const char* default_key_text;
    bool self_signed;  // a PKCS#12 button, a validity, and no alternative names for digital signing
};

void PrintTo(const page_kind& page, std::ostream* out) { *out << page.name; }

class EachCertificatePage : public CertificatePages, public ::testing::WithParamInterface<page_kind> {
protected:
    std::shared_ptr<CertificatePage> page() { return open(GetParam().menu_index); }
};

INSTANTIATE_TEST_SUITE_P(Pages, EachCertificatePage,
                         ::testing::Values(page_kind{"SelfSigned", 2, 0, "RSA 2048 bits", true},
                                           page_kind{"Request", 3, 2, "RSA 4096 bits", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST_P(EachCertificatePage, AFirstShownPageHasTheFormsStartValues)
{
    auto page = this->page();
    EXPECT_EQ(element<xaml::ComboBox>(page, u"KeyTypeCtrl")->SelectedIndex(), GetParam().default_key);
    EXPECT_EQ(element<xaml::ComboBox>(page, u"KeyTypeCtrl")->combo()->currentText(), GetParam().default_key_text);
    EXPECT_EQ(element<xaml::RadioButtons>(page, u"PurposeCtrl")->SelectedIndex(), 0);
    for (const auto* name : {u"CommonNameCtrl", u"AltNamesCtrl", u"OrganizationCtrl", u"CountryCodeCtrl"})
        EXPECT_EQ(element<xaml::TextBox>(page, name)->Text(), u"");
    if (std::string(std::getenv("LANG") ? std::getenv("LANG") : "") == "de_AT.UTF-8") {
        EXPECT_EQ(element<xaml::TextBox>(page, u"CountryCodeCtrl")->PlaceholderText(), u"AT");
    }
    EXPECT_NE(page->CommonNameCtrl()->FocusState(), xaml::FocusState::Unfocused) << "the common name has the focus";
    EXPECT_EQ(unbox_value<hstring>(page->CommonNameCtrl()->Header()), u"Common Name");
    EXPECT_FALSE(page->CommonNameCtrl()->PlaceholderText().empty()) << "an example host name";
    auto pem = element<xaml::Button>(page, u"PemButton");
    EXPECT_FALSE(pem->IsEnabled());
    EXPECT_EQ(page->FindName(u"Pkcs12Button") != nullptr, GetParam().self_signed) << "one generate button on a request";
    EXPECT_EQ(page->ValidDaysCtrl() != nullptr, GetParam().self_signed);
    if (!GetParam().self_signed) return;

    EXPECT_EQ(page->ValidDaysCtrl()->Text(), u"365");
    EXPECT_EQ(page->ValidDaysCtrl()->editor()->text(), "365") << "whole days, no fraction";
    EXPECT_GE(page->ValidDaysCtrl()->Maximum(), max_valid_days(std::time(nullptr)));
    auto pkcs12 = element<xaml::Button>(page, u"Pkcs12Button");
    EXPECT_EQ(unbox_value<hstring>(pem->Tag()), u"PEM");
    EXPECT_NE(unbox_value_or<hstring>(pkcs12->Tag(), u""), u"PEM");
    EXPECT_FALSE(pkcs12->IsEnabled());
}

TEST_P(EachCertificatePage, GenerateButtonsFollowTheTypingAndFieldsWriteBack)
{
    auto page = this->page();
    const auto& form = page->form();
    std::vector<std::shared_ptr<xaml::Button>> buttons{element<xaml::Button>(page, u"PemButton")};
    if (GetParam().self_signed) buttons.push_back(element<xaml::Button>(page, u"Pkcs12Button"));
    auto enabled = [&] { return std::ranges::count_if(buttons, [](const auto& b) { return b->IsEnabled(); }); };
    auto* editor = page->CommonNameCtrl()->editor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_H);
    EXPECT_EQ(enabled(), std::ssize(buttons)) << "the first character enables the buttons";
    EXPECT_EQ(form->CommonName(), u"") << "the common name is written when the box loses focus";
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(enabled(), 0);
    QTest::keyClicks(editor, "  ");
    EXPECT_EQ(enabled(), 0) << "blanks alone are no common name";
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, "host.example");
    type_into(element<xaml::TextBox>(page, u"OrganizationCtrl"), "Varnholt");
    EXPECT_EQ(form->CommonName(), u"host.example");
    leave(page);
    EXPECT_EQ(form->Organization(), u"Varnholt");

    auto* passphrase = element<xaml::PasswordBox>(page, u"PassphraseCtrl")->editor();
    QTest::keyClick(passphrase, Qt::Key_S);
    EXPECT_EQ(form->Passphrase(), u"s") << "the passphrase is written on every change";
    QTest::keyClick(passphrase, Qt::Key_3);
    EXPECT_EQ(form->Passphrase(), u"s3");

    choose_key_type(page, 1);
    EXPECT_EQ(form->KeyTypeLabel(), 1);
    choose_key_type(page, -1);
    EXPECT_EQ(form->KeyTypeLabel(), -1) << "no selection is written as it is";
}

// A switch or voice-control user presses the button through the accessibility interface while
// the common name is still being typed; the save dialog opens as it does for a click.
TEST_P(EachCertificatePage, PressFromAssistiveTechnologyOpensTheSaveDialogAsAClickDoes)
{
    auto page = this->page();
    std::vector<std::pair<const char16_t*, QString>> buttons{{u"PemButton", "pem.example"}};
    if (GetParam().self_signed) buttons.emplace_back(u"Pkcs12Button", "pkcs12.example");
    auto* editor = page->CommonNameCtrl()->editor();
    for (const auto& [name, common] : buttons) {
        QApplication::setActiveWindow(editor->window());
        QTest::mouseClick(editor, Qt::LeftButton);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, common);
        auto* accessible = QAccessible::queryAccessibleInterface(element<xaml::Button>(page, name)->button());
        ASSERT_TRUE(accessible && accessible->actionInterface());
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QFileDialog* dialog = nullptr;
        ASSERT_TRUE(test::run_until([&] { return (dialog = visible_widget<QFileDialog>()) != nullptr; }))
            << "Press opens nothing: the text being typed must count before the run reads the form";
        EXPECT_EQ(page->form()->CommonName(), hstring(common.toStdU16String()));
        static_cast<QDialog*>(dialog)->reject();
        ASSERT_TRUE(test::run_until([] { return visible_widget<QFileDialog>() == nullptr; }));
    }
}

TEST_P(EachCertificatePage, DigitalSigningSwitchesTheCommonNameToTheIssuer)
{
    auto page = this->page();
    const bool hides = GetParam().self_signed;
    auto organization = page->OrganizationCtrl();
    const auto host_tip = unbox_value<hstring>(xaml::ToolTipService::GetToolTip(page->CommonNameCtrl()));
    const auto host_example = page->CommonNameCtrl()->PlaceholderText();
    const auto placed_below = xaml::RelativePanel::GetBelow(organization);
    if (hides) {
        EXPECT_EQ(placed_below, page->AltNamesCtrl());
    }
    const int below_alt_names = organization->widget()->y();

    click(page->ForDigitalSigningCtrl());
    EXPECT_EQ(page->form()->Purpose(), 1);
    EXPECT_EQ(unbox_value<hstring>(page->CommonNameCtrl()->Header()), u"Issuer");
    EXPECT_EQ(unbox_value<hstring>(xaml::ToolTipService::GetToolTip(page->CommonNameCtrl())),
              u"The full name of the organization or the person");
    EXPECT_EQ(page->CommonNameCtrl()->PlaceholderText(), u"");
    EXPECT_EQ(page->AltNamesCtrl()->Visibility(), hides ? xaml::Visibility::Collapsed : xaml::Visibility::Visible)
        << "a request keeps its alternative names";
    EXPECT_EQ(xaml::RelativePanel::GetBelow(organization), hides ? page->CommonNameCtrl() : placed_below);
    if (hides) {
        EXPECT_TRUE(test::run_until([&] { return organization->widget()->y() < below_alt_names; }))
            << "the organization box moves up into the place of the alternative names";
    }

    click(as<xaml::RadioButton>(element<xaml::RadioButtons>(page, u"PurposeCtrl")->ContainerFromIndex(3)));
    EXPECT_EQ(page->form()->Purpose(), 3);
    EXPECT_EQ(unbox_value<hstring>(page->CommonNameCtrl()->Header()), u"Common Name");
    EXPECT_EQ(unbox_value<hstring>(xaml::ToolTipService::GetToolTip(page->CommonNameCtrl())), host_tip);
    EXPECT_EQ(host_tip, u"Fully qualified host name or path used in DNS lookups that the server will be running on");
    EXPECT_EQ(page->CommonNameCtrl()->PlaceholderText(), host_example);
    EXPECT_EQ(page->AltNamesCtrl()->Visibility(), xaml::Visibility::Visible);
    EXPECT_EQ(xaml::RelativePanel::GetBelow(organization), placed_below);
    EXPECT_TRUE(test::run_until([&] { return organization->widget()->y() == below_alt_names; }));
}

TEST_P(EachCertificatePage, DigitalSigningDropsTheAlternativeNamesOfACertificateButNotOfARequest)
{
    auto page = this->page();
    choose_key_type(page, 0);
    type_into(page->CommonNameCtrl(), "Signer");
    type_into(page->AltNamesCtrl(), "signer@example.org");
    leave(page);
    click(page->ForDigitalSigningCtrl());
    click(element<xaml::Button>(page, u"PemButton"));
    save_as("signer");
    const bool self_signed = GetParam().self_signed;
    const auto output = m_dir / (self_signed ? "signer.crt" : "signer.csr");
    EXPECT_EQ(revealed(), (QStringList{file_uri(output), file_uri(m_dir / "signer.key")}));
    const auto info = test::run_tool("certtool", {self_signed ? "-i" : "--crq-info", "--infile", output.string()});
    EXPECT_EQ(info.exit_code, 0) << info.output;
    EXPECT_NE(info.output.find("Digital signature"), std::string::npos) << info.output;
    EXPECT_EQ(info.output.find("RFC822Name: signer@example.org") == std::string::npos, self_signed) << info.output;
    EXPECT_EQ(info.output.find("DNSname"), std::string::npos) << "no host name for digital signing\n" << info.output;
}

TEST_P(EachCertificatePage, ANameThatIsNoFileIsRefusedAtOnceWithoutAQuestion)
{
    auto page = this->page();
    type_into(page->CommonNameCtrl(), "host.example");
    leave(page);
    const std::string extension = GetParam().self_signed ? ".crt" : ".csr";
    const std::string title = GetParam().self_signed ? "Failure generating Self-Signed Certificate"
                                                     : "Failure generating Certificate Signing Request";
    // The button, the name chosen in the save dialog, the name a folder or a pipe takes, and what
    // the refusal says. A name without a dot gets its extension from the save dialog; a dot-file
    // keeps its name, and its key file adds ".key" to it.
    struct attempt {
        const char16_t* button;
        std::string chosen, taken;
        fs::file_type kind;
        std::string says;
    };
    const std::string key_beside = "The key file \u201Cserver.key\u201D that goes beside \u201Cserver" + extension + "\u201D";
    std::vector<attempt> attempts{
        {u"PemButton", "server", "server.key", fs::file_type::directory, key_beside + " is a folder"},
        {u"PemButton", "server", "server.key", fs::file_type::fifo, key_beside + " is a pipe"},
        {u"PemButton", "server" + extension, "server" + extension, fs::file_type::fifo,
         "\u201Cserver" + extension + "\u201D is a pipe"},
        {u"PemButton", ".hidden", ".hidden", fs::file_type::fifo, "\u201C.hidden\u201D is a pipe"},
        {u"PemButton", ".hidden", ".hidden.key", fs::file_type::directory,
         "The key file \u201C.hidden.key\u201D that goes beside \u201C.hidden\u201D is a folder"},
    };
    if (GetParam().self_signed) {
        attempts.push_back({u"Pkcs12Button", "bundle.pfx", "bundle.pfx", fs::file_type::fifo, "\u201Cbundle.pfx\u201D is a pipe"});
        attempts.push_back({u"Pkcs12Button", ".hidden", ".hidden", fs::file_type::fifo, "\u201C.hidden\u201D is a pipe"});
    }
    for (const auto& [button, chosen, taken, kind, says] : attempts) {
        SCOPED_TRACE(chosen + " with " + taken + (kind == fs::file_type::fifo ? " a pipe" : " a folder"));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        if (kind == fs::file_type::fifo) {
            ASSERT_EQ(::mkfifo((m_dir / taken).c_str(), 0600), 0);
        } else {
            fs::create_directory(m_dir / taken);
        }
        click(element<xaml::Button>(page, button));
        // The save dialog's own question would hold the test inside it: answer it No, and note it.
        questions answers(QMessageBox::No);
        save_as(chosen);
        answers.stop();
        const QStringList& asked = answers.asked;
        EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
        QDialog* dialog = nullptr;
        ASSERT_TRUE(test::run_until([&] { return (dialog = open_content_dialog()) != nullptr || !asked.isEmpty(); },
                                    std::chrono::seconds(60)));
        if (!dialog) {
            if (auto* files = visible_widget<QFileDialog>()) files->reject();
            continue;
        }
        const QString text = dialog_text(dialog);
        EXPECT_TRUE(text.contains(QString::fromStdString(title))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString(says + ", not a file. Choose another name."))) << text.toStdString();
        dialog->reject();
        EXPECT_TRUE(test::run_until([] { return open_content_dialog() == nullptr; }));
        EXPECT_NE(state_of(page), u"InProgress");
        EXPECT_EQ(fs::symlink_status(m_dir / taken).type(), kind);
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1) << "nothing is written";
    }
    EXPECT_TRUE(s_manager->shown.empty());
}

TEST_F(CertificatePages, InANarrowWindowTheCardsStackAndNothingIsCut)
{
    QWidget* window = m_window->widget();
    window->resize(1000, 700);
    auto page = self_signed();
    auto top_left = [&](const char16_t* name) { return named(page, name).widget()->mapTo(window, QPoint(0, 0)); };
    auto& subject = named(page, u"SubjectCard");
    EXPECT_TRUE(test::run_until([&] { return top_left(u"KeyCard").x() >= top_left(u"SubjectCard").x() + subject.widget()->width(); }))
        << "side by side where there is room";

    window->resize(640, 400);
    EXPECT_TRUE(test::run_until([&] { return top_left(u"KeyCard").y() >= top_left(u"SubjectCard").y() + subject.widget()->height(); }))
        << "one above the other in a narrow window";
    QCoreApplication::processEvents();
    for (const QWidget* shown : window->findChildren<QWidget*>()) {
        if (!shown->isVisible() || !(qobject_cast<const QRadioButton*>(shown) || qobject_cast<const QLabel*>(shown))) continue;
        if (auto* label = qobject_cast<const QLabel*>(shown); label && label->wordWrap()) continue;
        EXPECT_GE(shown->width(), shown->sizeHint().width()) << "cut: " << shown->property("text").toString().toStdString();
    }
}

TEST_F(CertificatePages, TheValidityBoxKeepsWholeDaysWithinItsLimits)
{
    auto page = self_signed();
    auto* days = page->ValidDaysCtrl()->editor();
    days->setFocus();
    days->selectAll();
    QTest::keyClick(days, Qt::Key_Backspace);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(days->text(), "365") << "a cleared box gets its number back";
    EXPECT_EQ(page->ViewModel()->ValidDays(), 365);

    days->selectAll();
    QTest::keyClicks(days, "30.9");
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(page->ViewModel()->ValidDays(), 30) << "fractions of a day are cut";
    EXPECT_EQ(days->text(), "30");

    days->selectAll();
    QTest::keyClicks(days, "999999999999");
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(page->ViewModel()->ValidDays(), static_cast<std::int32_t>(page->ValidDaysCtrl()->Maximum()))
        << "a number beyond the limit is brought down to it";
    // An oracle for the limit: the last day the box allows still ends before the year 9999.
    const auto until = test::run_tool("date", {"-u", "-d", "+" + std::to_string(page->ViewModel()->ValidDays()) + " days", "+%Y"});
    EXPECT_EQ(until.output, "9998\n");

    days->selectAll();
    QTest::keyClicks(days, "0");
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(page->ViewModel()->ValidDays(), 1);
}

// What is written and how is judged where the files are made; here, that the form reaches them.
TEST_F(CertificatePages, APemRunWritesACertificateAndAKeyAndShowsBoth)
{
    auto page = self_signed();
    // Blanks around the common name are no part of it, nor of its alternative name.
    type_into(page->CommonNameCtrl(), " host.example ");
    type_into(page->AltNamesCtrl(), "192.0.2.7  admin@example.org");
    type_into(element<xaml::TextBox>(page, u"CountryCodeCtrl"), "AT");
    leave(page);
    click(as<xaml::RadioButton>(element<xaml::RadioButtons>(page, u"PurposeCtrl")->ContainerFromIndex(3)));
    click(element<xaml::Button>(page, u"PemButton"));
    save_as("server");

    const auto certificate = m_dir / "server.crt", key = m_dir / "server.key";
    EXPECT_EQ(revealed(), (QStringList{file_uri(certificate), file_uri(key)}));
    EXPECT_EQ(written(), (std::vector<std::string>{"server.crt", "server.key"}));
    const auto info = test::run_tool("certtool", {"-i", "--infile", certificate.string()});
    EXPECT_NE(info.output.find("DNSname: host.example"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("IPAddress: 192.0.2.7"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("RFC822Name: admin@example.org"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("TLS WWW Server"), std::string::npos) << info.output;
    EXPECT_EQ(test::line_with(info.output, "Subject:"), "Subject: C=AT,CN=host.example");
    EXPECT_EQ(test::run_tool("openssl", {"x509", "-in", certificate.string(), "-noout", "-checkend", "31449600"}).exit_code, 0)
        << "valid for the 365 days of a new form";
    EXPECT_EQ(file_text(key).rfind("-----BEGIN PRIVATE KEY-----", 0), 0u) << "no passphrase, no encryption";
}

// A voice-control user fills the form through the accessibility interface alone, never
// focusing a box, and presses the save button there too: every value reaches the files.
TEST_F(CertificatePages, AFormFilledThroughAssistiveTechnologyReachesTheFiles)
{
    auto page = self_signed();
    auto write = [](QWidget* editor, const QString& text) {
        auto* accessible = QAccessible::queryAccessibleInterface(editor);
        ASSERT_TRUE(accessible && accessible->editableTextInterface() && accessible->textInterface());
        accessible->editableTextInterface()->replaceText(0, accessible->textInterface()->characterCount(), text);
    };
    write(page->CommonNameCtrl()->editor(), "voice.example");
    write(element<xaml::TextBox>(page, u"OrganizationCtrl")->editor(), "Varnholt");
    write(element<xaml::PasswordBox>(page, u"PassphraseCtrl")->editor(), "Kennwort 1");
    write(page->ValidDaysCtrl()->editor(), "30");
    auto* save = QAccessible::queryAccessibleInterface(element<xaml::Button>(page, u"PemButton")->button());
    ASSERT_TRUE(save && save->actionInterface());
    save->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    save_as("voice");

    const auto certificate = m_dir / "voice.crt", key = m_dir / "voice.key";
    EXPECT_EQ(revealed(), (QStringList{file_uri(certificate), file_uri(key)}));
    const auto info = test::run_tool("certtool", {"-i", "--infile", certificate.string()});
    EXPECT_EQ(test::line_with(info.output, "Subject:"), "Subject: O=Varnholt,CN=voice.example") << info.output;
    EXPECT_EQ(test::run_tool("openssl", {"x509", "-in", certificate.string(), "-noout", "-checkend", "2505600"}).exit_code, 0);
    EXPECT_NE(test::run_tool("openssl", {"x509", "-in", certificate.string(), "-noout", "-checkend", "2678400"}).exit_code, 0)
        << "valid for the 30 days written, not the form's 365";
    EXPECT_EQ(test::run_tool("openssl", {"pkey", "-in", key.string(), "-passin", "pass:Kennwort 1", "-noout"}).exit_code, 0);
}

TEST_F(CertificatePages, TabReadsTheFormInOrderAndARunGivesTheFocusBackToItsButton)
{
    auto page = self_signed();
    type_into(page->CommonNameCtrl(), "focus.example");
    const auto purpose = element<xaml::RadioButtons>(page, u"PurposeCtrl");
    auto text = [&](const char16_t* name) { return element<xaml::TextBox>(page, name)->editor(); };
    // The subject card, then the key card with one stop for the purposes, then the buttons.
    const std::vector<QWidget*> expected{
        page->CommonNameCtrl()->editor(), text(u"AltNamesCtrl"), text(u"OrganizationCtrl"), text(u"OrganizationalUnitCtrl"),
        text(u"LocationCtrl"), text(u"StateCtrl"), text(u"CountryCodeCtrl"), purpose->ContainerFromIndex(0)->widget(),
        page->ValidDaysCtrl()->editor(), element<xaml::ComboBox>(page, u"KeyTypeCtrl")->combo(),
        element<xaml::PasswordBox>(page, u"PassphraseCtrl")->editor(), element<xaml::Button>(page, u"PemButton")->widget(),
        element<xaml::Button>(page, u"Pkcs12Button")->widget()};
    QWidget* window = m_window->widget();
    std::vector<QWidget*> visited{window->focusWidget()};
    for (std::size_t i = 1; i < expected.size(); ++i) {
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        visited.push_back(window->focusWidget());
    }
    EXPECT_EQ(visited, expected);
    // Arrows move inside the purposes; Tab leaves them from the chosen one.
    purpose->ContainerFromIndex(0)->widget()->setFocus();
    QTest::keyClick(window->focusWidget(), Qt::Key_Down);
    EXPECT_EQ(purpose->SelectedIndex(), 1);
    QTest::keyClick(window->focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(window->focusWidget(), text(u"CountryCodeCtrl"));
    QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(window->focusWidget(), purpose->ContainerFromIndex(1)->widget());

    // The button that started a run has the focus again when the run is over.
    auto pkcs12 = element<xaml::Button>(page, u"Pkcs12Button");
    pkcs12->Focus(xaml::FocusState::Keyboard);
    QTest::keyClick(pkcs12->widget(), Qt::Key_Return);
    save_as("focus");
    EXPECT_FALSE(revealed().isEmpty());
    ASSERT_TRUE(test::run_until([&] { return state_of(page) == u"Normal"; }));
    EXPECT_EQ(window->focusWidget(), pkcs12->widget());
}

TEST_F(CertificatePages, APassphraseEncryptsThePemKey)
{
    auto page = self_signed();
    type_into(page->CommonNameCtrl(), "Zürich Büro");
    QTest::keyClicks(element<xaml::PasswordBox>(page, u"PassphraseCtrl")->editor(), "Kennwort 1");
    click(element<xaml::Button>(page, u"PemButton"));
    save_as("office.pem");

    const auto key = m_dir / "office.key";
    EXPECT_EQ(revealed(), (QStringList{file_uri(m_dir / "office.pem"), file_uri(key)})) << "a chosen extension stays";
    EXPECT_EQ(test::run_tool("openssl", {"pkey", "-in", key.string(), "-passin", "pass:Kennwort 1", "-noout"}).exit_code, 0);
    EXPECT_NE(test::run_tool("openssl", {"pkey", "-in", key.string(), "-passin", "pass:wrong", "-noout"}).exit_code, 0);
}

TEST_F(CertificatePages, Pkcs12RunsWriteOneFileWithAndWithoutPassphrase)
{
    auto page = self_signed();
    type_into(page->CommonNameCtrl(), "bundle.example");
    leave(page);
    click(element<xaml::Button>(page, u"Pkcs12Button"));
    save_as("bundle");
    const auto plain = m_dir / "bundle.pfx";
    EXPECT_EQ(revealed(), QStringList{file_uri(plain)});
    EXPECT_EQ(written(), std::vector<std::string>{"bundle.pfx"}) << "no key file beside a PKCS#12 file";
    auto opened = test::run_tool("openssl", {"pkcs12", "-in", plain.string(), "-passin", "pass:", "-noenc", "-info"});
    EXPECT_NE(opened.output.find("BEGIN PRIVATE KEY"), std::string::npos) << opened.output;

    s_manager->shown.clear();
    QTest::keyClicks(element<xaml::PasswordBox>(page, u"PassphraseCtrl")->editor(), "geheim");
    click(element<xaml::Button>(page, u"Pkcs12Button"));
    save_as("locked.p12");
    const auto locked = m_dir / "locked.p12";
    EXPECT_EQ(revealed(), QStringList{file_uri(locked)});
    EXPECT_NE(test::run_tool("openssl", {"pkcs12", "-in", locked.string(), "-passin", "pass:", "-noout"}).exit_code, 0);
    opened = test::run_tool("openssl", {"pkcs12", "-in", locked.string(), "-passin", "pass:geheim", "-noenc", "-info"});
    EXPECT_EQ(opened.exit_code, 0) << opened.output;
}

TEST_F(CertificatePages, ARequestRunIsBusyWhileItsKeyIsMade)
{
    auto csr = request();
    type_into(csr->CommonNameCtrl(), "ca-bound.example");
    auto generate = element<xaml::Button>(csr, u"PemButton");
    auto ring = element<xaml::ProgressRing>(csr, u"BusyRing");
    EXPECT_FALSE(ring->IsActive());
    click(generate);
    save_as("ca-bound");
    // A 4096-bit key, the request page's own default, takes long enough to see the busy state.
    EXPECT_TRUE(test::run_until([&] { return state_of(csr) == u"InProgress"; }));
    EXPECT_TRUE(ring->IsActive());
    EXPECT_FALSE(generate->IsEnabled());
    EXPECT_TRUE(csr->CommonNameCtrl()->IsReadOnly());
    EXPECT_EQ(revealed().size(), 2);
    EXPECT_EQ(state_of(csr), u"Normal");
    EXPECT_FALSE(ring->IsActive());
    EXPECT_TRUE(generate->IsEnabled());
    const auto text = test::run_tool("openssl", {"req", "-in", (m_dir / "ca-bound.csr").string(), "-noout", "-text"});
    EXPECT_NE(text.output.find("Public-Key: (4096 bit)"), std::string::npos) << text.output;
}

TEST_F(CertificatePages, AKeyTypeTheLibraryLacksEndsInTheFailureDialogWithTheLibrarysText)
{
    auto page = self_signed();
    type_into(page->CommonNameCtrl(), "pq.example");
    choose_key_type(page, 4);
    click(element<xaml::Button>(page, u"PemButton"));
    save_as("pq");
    QDialog* dialog = dialog_saying("Failure generating Self-Signed Certificate");
    const QString text = dialog_text(dialog);
    const QRegularExpression code(R"(\[ssl:(-?\d+)\] (.*))");
    const auto found = code.match(text);
    ASSERT_TRUE(found.hasMatch()) << text.toStdString();
    EXPECT_EQ(found.captured(2).toStdString(), test::library_reason(found.captured(1).toInt()));
    EXPECT_EQ(state_of(page), u"Normal") << "the page is back before the dialog closes";
    EXPECT_TRUE(element<xaml::Button>(page, u"PemButton")->IsEnabled());
    EXPECT_TRUE(written().empty()) << "a failed run leaves nothing behind";
    answer(dialog, "OK");
    EXPECT_TRUE(s_manager->shown.empty()) << "nothing is shown after a failure";
}

TEST_F(CertificatePages, AnExistingKeyFileIsReplacedOnlyWhenTheUserSaysSo)
{
    std::ofstream(m_dir / "server.key") << "an older key";
    auto page = self_signed();
    type_into(page->CommonNameCtrl(), "host.example");
    auto pem = element<xaml::Button>(page, u"PemButton");
    click(pem);
    save_as("server");
    answer(dialog_saying("server.key"), "Cancel");
    EXPECT_EQ(written(), std::vector<std::string>{"server.key"}) << "Cancel writes nothing";
    EXPECT_EQ(file_text(m_dir / "server.key"), "an older key");
    EXPECT_NE(state_of(page), u"InProgress");

    // Another run's failure is open when the question comes: the question waits for it, and
    // Enter on the question keeps the key.
    click(pem);
    show_failure_dialog(page, u"Failure generating Certificate Signing Request", u"An earlier run failed.");
    save_as("server");
    QDialog* failure = dialog_saying("An earlier run failed.");
    ASSERT_TRUE(test::run_until([] { return visible_widget<QFileDialog>() == nullptr; }));
    QCoreApplication::processEvents();
    press_dialog_button(failure, "OK");
    QTest::keyClick(dialog_saying("server.key"), Qt::Key_Return);
    EXPECT_TRUE(test::run_until([] { return open_content_dialog() == nullptr; }));
    QCoreApplication::processEvents();
    EXPECT_NE(state_of(page), u"InProgress") << "Enter answered Replace";
    EXPECT_EQ(file_text(m_dir / "server.key"), "an older key");

    // A failure that comes while the question is open follows it.
    click(pem);
    save_as("server");
    QDialog* question = dialog_saying("server.key");
    show_failure_dialog(page, u"Failure generating Certificate Signing Request", u"A later run failed.");
    QCoreApplication::processEvents();
    press_dialog_button(question, "Replace");
    answer(dialog_saying("A later run failed."), "OK");
    EXPECT_EQ(revealed().size(), 2);
    EXPECT_EQ(file_text(m_dir / "server.key").rfind("-----BEGIN PRIVATE KEY-----", 0), 0u);
}

// Dots where the file system and the save dialog disagree on the extension: the files a run
// replaces are the ones the user was asked about, the chosen one by the dialog, its key by the run.
TEST_F(CertificatePages, ARunReplacesOnlyFilesTheUserWasAskedAbout)
{
    struct save {
        bool request;
        const char16_t* button;
        std::string chosen, extension;
        std::vector<std::string> written;
    };
    const save saves[] = {
        {false, u"PemButton", ".name", ".crt", {".name", ".name.key"}},
        {false, u"PemButton", "a.", ".crt", {"a.", "a.key"}},
        {false, u"PemButton", "..x", ".crt", {"..x", "..key"}},
        {false, u"Pkcs12Button", ".name", ".pfx", {".name"}},
        {true, u"PemButton", ".name", ".csr", {".name", ".name.key"}},
    };
    for (const auto& [is_request, button, chosen, extension, written] : saves) {
        SCOPED_TRACE((is_request ? "request " : "certificate ") + chosen + " " + foundation::to_narrow(hstring(button)));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        s_manager->shown.clear();
        // An older file under every name the run could take.
        std::vector<std::string> older = written;
        for (const auto& name : {chosen + extension, chosen + ".key", std::string(".key")})
            if (std::find(older.begin(), older.end(), name) == older.end()) older.push_back(name);
        for (const auto& name : older) std::ofstream(m_dir / name) << "older " << name;

        auto page = is_request ? open(3) : open(2);
        if (page->CommonNameCtrl()->Text().empty()) type_into(page->CommonNameCtrl(), "host.example");
        choose_key_type(page, 0);
        leave(page);
        click(element<xaml::Button>(page, button));
        questions answers(QMessageBox::Yes);
        save_as(chosen);
        const QStringList shown = revealed();
        answers.stop();
        const QStringList& asked = answers.asked;

        QStringList expected;
        for (const auto& name : written) expected << file_uri(m_dir / name);
        EXPECT_EQ(shown.join(' ').toStdString(), expected.join(' ').toStdString());
        const auto asked_about = [&](const std::string& name) {
            const QString file = QString::fromStdString(name);
            return std::any_of(asked.begin(), asked.end(), [&](const QString& text) {
                return text.startsWith(file + " already exists") || text.contains("\u201c" + file + "\u201d");
            });
        };
        for (const auto& name : older) {
            const bool replaced = file_text(m_dir / name) != "older " + name;
            EXPECT_EQ(replaced, std::find(written.begin(), written.end(), name) != written.end()) << name;
            if (replaced) {
                EXPECT_TRUE(asked_about(name)) << name << " replaced, asked: " << asked.join(" | ").toStdString();
            }
        }
    }
}

TEST_F(CertificatePages, UnusableChoicesAreRefusedWithAClearMessage)
{
    auto page = self_signed();
    type_into(page->CommonNameCtrl(), "host.example");
    auto pem = element<xaml::Button>(page, u"PemButton");
    click(pem);
    save_as("server.KEY");
    answer(dialog_saying("ends in \u201c.key\u201d"), "OK");

    // A passphrase longer than other programs take, a field the certificate cannot hold and no
    // key type are refused before a file is asked for.
    auto* passphrase = element<xaml::PasswordBox>(page, u"PassphraseCtrl")->editor();
    QTest::keyClicks(passphrase, QString(1024, QChar('p')));
    click(pem);
    answer(dialog_saying("1024 bytes"), "OK");
    QTest::keyClick(passphrase, Qt::Key_Backspace);
    type_into(element<xaml::TextBox>(page, u"CountryCodeCtrl"), "DEU");
    leave(page);
    click(pem);
    answer(dialog_saying("country code must be exactly 2 characters"), "OK");
    choose_key_type(page, -1);
    click(pem);
    dialog_saying("No key type is chosen");
    EXPECT_EQ(visible_widget<QFileDialog>(), nullptr) << "no file is asked for";
    EXPECT_TRUE(written().empty());

    // The window may go while the dialog is open: the dialog's end must not touch it then.
    m_window->Close();
    if (QDialog* left = open_content_dialog()) left->reject();
    EXPECT_TRUE(test::run_until([] { return open_content_dialog() == nullptr; }));
}

namespace {

// The program's whole life, started as main starts it: the window is closed while a run makes
// its key, and the process ends as soon as Start returns.
class CertificatePagesDeathTest : public CertificatePages {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("zintrel-closing-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // In the child: opens the page, starts a PKCS#12 run with an RSA 4096 key and closes the
    // window while the key is made. Exits 0 when nothing still works once Start has returned.
    [[noreturn]] void close_while_a_key_is_made()
    {
        bool closed_in_progress = false;
        // Start may run the loop before the application and its window are made.
        QTimer script;
        script.setInterval(10);
        QObject::connect(&script, &QTimer::timeout, [&] {
            const auto app = App::current();
            if (!app || !app->GetMainWindowHandle()) return;
            script.stop();
            m_window = dynamic_cast<MainWindow*>(xaml::Window::from_handle(app->GetMainWindowHandle()));
            auto page = self_signed();
            type_into(page->CommonNameCtrl(), "closing.example");
            leave(page);
            choose_key_type(page, 2);
            click(element<xaml::Button>(page, u"Pkcs12Button"));
            save_as("closing");
            closed_in_progress = test::run_until([&] { return state_of(page) == u"InProgress"; });
            m_window->Close();
        });
        script.start();
        xaml::Application::Start([](const auto&) { foundation::make<App>(); });
        test::stop(test::private_session_bus::s_bus);  // the environment's tear-down does not run here
        if (!closed_in_progress) std::_Exit(3);
        // Whatever is still at work now races the exit handlers that tear the libraries down.
        std::exit(foundation::thread_pool::idle() ? 0 : 4);
    }
};

}  // namespace

TEST_F(CertificatePagesDeathTest, ClosingTheWindowWhileAKeyIsMadeEndsWithTheWholeOutputOrNone)
{
    EXPECT_EXIT(close_while_a_key_is_made(), ::testing::ExitedWithCode(0), "")
        << "3: the window closed before the run began; 4: a run still worked when the process ended";
    const auto left = written();
    if (left.empty()) return;
    ASSERT_EQ(left, std::vector<std::string>{"closing.pfx"}) << "nothing but the output is left behind";
    const auto opened = test::run_tool("openssl", {"pkcs12", "-in", (m_dir / "closing.pfx").string(), "-passin", "pass:",
                                                   "-noenc", "-nocerts"});
    EXPECT_EQ(opened.exit_code, 0) << opened.output;
    EXPECT_NE(opened.output.find("BEGIN PRIVATE KEY"), std::string::npos) << opened.output;
}
