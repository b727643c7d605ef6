#include "certificates/OutputFiles.h"

#include "certificates/CertificateBuilders.h"
#include "certificates/CertificateError.h"
#include "app/TextHelpers.h"
#include "oracle.h"
#include "refusal.h"
#include "platform/foundation/utf.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Zintrel;
using test::accepted;
using test::file_text;
using test::listing;
using test::mode_of;
using test::run_tool;
namespace fs = std::filesystem;

namespace {

constexpr unsigned owner_only = 0600;

void put(const fs::path& file, const std::string& text, fs::perms mode)
{
    std::ofstream(file, std::ios::binary) << text;
    fs::permissions(file, mode);
}

// A quick EC key keeps the many writes cheap; what is written does not depend on the key type.
std::pair<evp_pkey_ptr, x509_ptr> certificate()
{
    return make_self_signed_certificate(
        {.purpose = 3, .key = ec_curve{"prime256v1"}, .valid_days = 30, .subject = {.common_name = "files.example"}});
}

std::pair<evp_pkey_ptr, x509_req_ptr> request()
{
    return make_certificate_request({.purpose = 2, .key = ec_curve{"prime256v1"}, .subject = {.common_name = "files.example"}});
}

// The public key in a certificate, request or key file, as openssl writes it.
std::string public_key(const std::string& command, const fs::path& file, std::vector<std::string> extra = {})
{
    std::vector<std::string> arguments{command, "-in", file.string(), "-pubkey", "-noout"};
    if (command == "pkey") arguments = {"pkey", "-in", file.string(), "-pubout"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return accepted("openssl", arguments);
}

}  // namespace

TEST(OutputFiles, KeyPathReplacesTheExtension)
{
    EXPECT_EQ(key_path_for("/home/u/site.crt"), fs::path("/home/u/site.key"));
    EXPECT_EQ(key_path_for("/home/u/site.v2.csr"), fs::path("/home/u/site.v2.key"));
    EXPECT_EQ(key_path_for("/home/u/site"), fs::path("/home/u/site.key"));
}

TEST(OutputFiles, PemPairWithoutPassphraseHasAnUnencryptedPkcs8Key)
{
    const test::scratch_folder folder;
    const auto made = certificate();
    const fs::path output = folder.path("site.crt");
    const auto written = write_pem_pair(*made.second, *made.first, output, "");
    ASSERT_EQ(written, (std::vector<fs::path>{output, folder.path("site.key")}));

    EXPECT_EQ(accepted("certtool", {"-i", "--infile", output.string()}).find("illegal"), std::string::npos);
    EXPECT_NE(accepted("openssl", {"verify", "-x509_strict", "-CAfile", output.string(), output.string()}).find(": OK"),
              std::string::npos);
    EXPECT_EQ(file_text(written[1]).rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0u) << file_text(written[1]);
    EXPECT_EQ(public_key("pkey", written[1]), public_key("x509", output));
    EXPECT_EQ(mode_of(written[1]), owner_only);
    EXPECT_EQ(listing(folder.path("")).size(), 2u) << "no temporary left behind";
}

TEST(OutputFiles, PemKeyWithPassphraseIsAes256CbcEncrypted)
{
    const test::scratch_folder folder;
    const auto made = certificate();
    const auto written = write_pem_pair(*made.second, *made.first, folder.path("site.crt"), "pässwort");

    EXPECT_EQ(file_text(written[1]).rfind("-----BEGIN ENCRYPTED PRIVATE KEY-----\n", 0), 0u);
    EXPECT_NE(accepted("openssl", {"asn1parse", "-in", written[1].string()}).find(":aes-256-cbc"), std::string::npos);
    EXPECT_EQ(public_key("pkey", written[1], {"-passin", "pass:pässwort"}), public_key("x509", written[0]));
    EXPECT_NE(run_tool("openssl", {"pkey", "-in", written[1].string(), "-passin", "pass:wrong", "-noout"}).exit_code, 0);
    EXPECT_EQ(mode_of(written[1]), owner_only);
}

TEST(OutputFiles, RequestPairIsAcceptedByBothTools)
{
    const test::scratch_folder folder;
    const auto made = request();
    const fs::path output = folder.path("site.csr");
    const auto written = write_request_pair(*made.second, *made.first, output, "secret");
    ASSERT_EQ(written, (std::vector<fs::path>{output, folder.path("site.key")}));

    EXPECT_EQ(accepted("certtool", {"--crq-info", "--infile", output.string()}).find("illegal"), std::string::npos);
    EXPECT_NE(accepted("openssl", {"req", "-verify", "-in", output.string(), "-noout"}).find("verify OK"),
              std::string::npos);
    EXPECT_EQ(public_key("pkey", written[1], {"-passin", "pass:secret"}), public_key("req", output));
    EXPECT_EQ(mode_of(written[1]), owner_only);
}

TEST(OutputFiles, Pkcs12EncryptsTheKeyOnlyWithAPassphraseAndNeverTheCertificate)
{
    const test::scratch_folder folder;
    const auto made = certificate();
    const fs::path with = folder.path("with.pfx"), without = folder.path("without.p12");
    EXPECT_EQ(write_pkcs12(*made.second, *made.first, with, "secret"), std::vector<fs::path>{with});
    EXPECT_EQ(write_pkcs12(*made.second, *made.first, without, ""), std::vector<fs::path>{without});

    const auto with_info = accepted("openssl", {"pkcs12", "-in", with.string(), "-info", "-noout", "-passin", "pass:secret"});
    EXPECT_NE(with_info.find("Shrouded Keybag"), std::string::npos) << with_info;
    EXPECT_EQ(with_info.find("Encrypted data"), std::string::npos) << "the certificate stays clear:\n" << with_info;
    const auto without_info = accepted("openssl", {"pkcs12", "-in", without.string(), "-info", "-noout", "-passin", "pass:"});
    EXPECT_NE(without_info.find("Key bag"), std::string::npos) << without_info;
    EXPECT_EQ(without_info.find("Shrouded"), std::string::npos) << without_info;
    EXPECT_EQ(without_info.find("Encrypted data"), std::string::npos) << without_info;

    accepted("certtool", {"--p12-info", "--inder", "--infile", with.string(), "--password", "secret"});
    accepted("certtool", {"--p12-info", "--inder", "--infile", without.string(), "--empty-password"});
    EXPECT_NE(run_tool("certtool", {"--p12-info", "--inder", "--infile", with.string(), "--password", "wrong"}).exit_code, 0);

    // The key inside is the certificate's.
    const auto extracted = accepted("openssl", {"pkcs12", "-in", with.string(), "-nocerts", "-nodes", "-passin", "pass:secret"});
    const auto key_file = folder.path("extracted.pem");
    put(key_file, extracted, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(public_key("pkey", key_file), public_key("x509", folder.write("made.crt", made.second.get())));
    EXPECT_EQ(mode_of(with), owner_only);
    EXPECT_EQ(mode_of(without), owner_only);
}

TEST(OutputFiles, ReplacedFilesTakeTheNewContentsAndKeysBecomePrivate)
{
    const test::scratch_folder folder;
    const fs::path output = folder.path("site.crt"), key = folder.path("site.key"), bundle = folder.path("site.pfx");
    put(output, "old certificate", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    put(key, "old key", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    put(bundle, "old bundle", fs::perms::all);

    const auto made = certificate();
    write_pem_pair(*made.second, *made.first, output, "");
    write_pkcs12(*made.second, *made.first, bundle, "");
    EXPECT_EQ(file_text(output).rfind("-----BEGIN CERTIFICATE-----", 0), 0u);
    EXPECT_EQ(file_text(key).rfind("-----BEGIN PRIVATE KEY-----", 0), 0u);
    EXPECT_EQ(mode_of(key), owner_only);
    EXPECT_EQ(mode_of(bundle), owner_only);
    EXPECT_EQ(listing(folder.path("")).size(), 3u) << "no temporary left behind";
}

TEST(OutputFiles, AFailureLeavesNoNewFileAndTheOldOnesAsTheyWere)
{
    const auto made = certificate();
    {
        // The key cannot go where a folder is: the certificate beside it is not replaced either.
        const test::scratch_folder folder;
        put(folder.path("site.crt"), "old certificate", fs::perms::owner_read | fs::perms::owner_write);
        fs::create_directory(folder.path("site.key"));
        const auto before = listing(folder.path(""));
        try {
            write_pem_pair(*made.second, *made.first, folder.path("site.crt"), "");
            ADD_FAILURE() << "written over a folder";
        } catch (const std::error_code& code) {
            // What the failure dialog shows names the file.
            const auto text = foundation::utf::utf16_to_utf8(error_message_text(code));
            EXPECT_EQ(text.rfind("[certificate:" + std::to_string(static_cast<int>(certificate_errc::output_not_a_file)) +
                                     "] The key file “site.key”",
                                 0),
                      0u)
                << text;
        }
        EXPECT_EQ(listing(folder.path("")), before);
    }
    {
        // The same with the certificate's place taken: the key staged first is not moved in.
        const test::scratch_folder folder;
        put(folder.path("site.key"), "old key", fs::perms::owner_read | fs::perms::owner_write);
        fs::create_directory(folder.path("site.csr"));
        const auto before = listing(folder.path(""));
        const auto made_request = request();
        EXPECT_THROW(write_request_pair(*made_request.second, *made_request.first, folder.path("site.csr"), "x"),
                     std::error_code);
        EXPECT_EQ(listing(folder.path("")), before);
    }
    {
        const test::scratch_folder folder;
        try {
            write_pkcs12(*made.second, *made.first, folder.path("missing/site.pfx"), "");
            ADD_FAILURE() << "written into a folder that does not exist";
        } catch (const std::error_code& code) {
            EXPECT_EQ(code, std::errc::no_such_file_or_directory) << code.message();
            EXPECT_NE(code.value(), 0);
        }
        EXPECT_TRUE(listing(folder.path("")).empty());
    }
}

TEST(OutputFiles, ASaveThatAnotherInTheSameFolderHoldsUpSaysSo)
{
    const test::scratch_folder folder;
    // Another save holds the folder throughout, as a stopped or slow program would.
    const int other = ::open(folder.path("").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    storage::staged_file file(folder.path("site.crt"), storage::file_access::shared);
    storage::staged_file* files[] = {&file};
    try {
        storage::commit_together(files, std::chrono::milliseconds(20));
        ADD_FAILURE() << "committed in a folder another save holds";
    } catch (const fs::filesystem_error& error) {
        // As the run turns it into the failure dialog's text.
        const auto code = file_error(error.code(), error.path1());
        EXPECT_EQ(code, std::errc::resource_unavailable_try_again);
        const auto text = foundation::utf::utf16_to_utf8(error_message_text(code));
        EXPECT_NE(text.find("Could not write " + folder.path("site.crt") +
                            ": Another save in this folder is still running; try again once it has finished"),
                  std::string::npos)
            << text;
    }
    ::close(other);
    EXPECT_TRUE(listing(folder.path("")).empty());
}

TEST(OutputFiles, AnOutputThatWouldBeItsOwnKeyFileIsRefusedBeforeAnythingIsWritten)
{
    const test::scratch_folder folder;
    const auto made = certificate();
    const auto made_request = request();
    // On file systems that ignore case "site.KEY" is the key file too.
    for (const std::string name : {"site.key", "site.KEY", "site.Key"}) {
        test::expect_refusal([&] { write_pem_pair(*made.second, *made.first, folder.path(name), ""); },
                             certificate_errc::key_file_is_output, name);
        test::expect_refusal(
            [&] { write_request_pair(*made_request.second, *made_request.first, folder.path(name), ""); },
            certificate_errc::key_file_is_output, name);
    }
    EXPECT_TRUE(listing(folder.path("")).empty());
    // Another name of the key file: a link to it.
    put(folder.path("linked.key"), "old key", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("linked.key", folder.path("linked.crt"));
    const auto before = listing(folder.path(""));
    test::expect_refusal([&] { write_pem_pair(*made.second, *made.first, folder.path("linked.crt"), ""); },
                         certificate_errc::key_file_is_output, "linked.key");
    EXPECT_EQ(listing(folder.path("")), before);
}

namespace {

// Every name in the folder with its kind, and a regular file's contents; a pipe is not opened,
// which would wait for a writer.
std::map<std::string, std::string> entries(const fs::path& folder)
{
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto type = entry.symlink_status().type();
        found.emplace(entry.path().filename().string(),
                      type == fs::file_type::regular   ? file_text(entry.path())
                      : type == fs::file_type::symlink ? "-> " + fs::read_symlink(entry.path()).string()
                                                       : "type " + std::to_string(static_cast<int>(type)));
    }
    return found;
}

void make_socket(const fs::path& path)
{
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(listener);
}

}  // namespace

TEST(OutputFiles, AnOutputOrKeyThatIsNoFileIsRefusedSayingWhatItIsAndNothingChanges)
{
    const auto made = certificate();
    const auto made_request = request();
    // What stands in the way, and what the refusal calls it.
    const std::pair<const char*, std::function<void(const fs::path&)>> kinds[] = {
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }},
        {"a pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"a socket", make_socket},
        {"a pipe", [](const fs::path& at) {
             ASSERT_EQ(::mkfifo((at.string() + ".fifo").c_str(), 0600), 0);
             fs::create_symlink(at.filename().string() + ".fifo", at);
         }},
        {"a device", [](const fs::path& at) { fs::create_symlink("/dev/null", at); }},
    };
    const auto pem = [&](const fs::path& output) { write_pem_pair(*made.second, *made.first, output, ""); };
    const auto csr = [&](const fs::path& output) { write_request_pair(*made_request.second, *made_request.first, output, ""); };
    const auto pkcs12 = [&](const fs::path& output) { write_pkcs12(*made.second, *made.first, output, ""); };
    // The writer, the name it is given, the name that is taken, and how the refusal names it.
    const struct {
        std::function<void(const fs::path&)> write;
        const char* output;
        const char* taken;
        const char* named;
    } outputs[] = {
        {pem, "site.crt", "site.key", "The key file \u201Csite.key\u201D that goes beside \u201Csite.crt\u201D is "},
        {pem, "site.crt", "site.crt", "\u201Csite.crt\u201D is "},
        {csr, "site.csr", "site.key", "The key file \u201Csite.key\u201D that goes beside \u201Csite.csr\u201D is "},
        {csr, "site.csr", "site.csr", "\u201Csite.csr\u201D is "},
        {pkcs12, "site.pfx", "site.pfx", "\u201Csite.pfx\u201D is "},
    };
    for (const auto& [kind, make] : kinds) {
        for (const auto& [write, output, taken, named] : outputs) {
            SCOPED_TRACE(std::string(output) + " with " + taken + " " + kind);
            const test::scratch_folder folder;
            for (const char* name : {"site.crt", "site.csr", "site.key", "site.pfx"})
                if (std::string_view(name) != taken) put(folder.path(name), "old", fs::perms::owner_read | fs::perms::owner_write);
            make(folder.path(taken));
            const auto before = entries(folder.path(""));
            test::expect_refusal([&] { write(folder.path(output)); }, certificate_errc::output_not_a_file,
                                 named + std::string(kind) + ", not a file. Choose another name. Nothing was written.");
            EXPECT_EQ(entries(folder.path("")), before);
        }
    }
    // A PKCS#12 file has no key file beside it, so what stands at that name is no hindrance.
    const test::scratch_folder folder;
    ASSERT_EQ(::mkfifo(folder.path("site.key").c_str(), 0600), 0);
    EXPECT_EQ(write_pkcs12(*made.second, *made.first, folder.path("site.pfx"), ""), std::vector<fs::path>{folder.path("site.pfx")});
}

TEST(OutputFiles, APairIsNotReplacedWhenItsKeyCannotBe)
{
    const test::scratch_folder folder;
    const fs::path output = folder.path("site.crt"), key = folder.path("site.key");
    put(output, "old certificate", fs::perms::owner_read | fs::perms::owner_write);
    put(key, "old key", fs::perms::owner_read | fs::perms::owner_write);
    // An immutable key: staging succeeds and the certificate is swapped in before the key fails.
    if (run_tool("chattr", {"+i", key.string()}).exit_code != 0) GTEST_SKIP() << "no immutable files here";
    const auto before = listing(folder.path(""));
    const auto made = certificate();
    try {
        write_pem_pair(*made.second, *made.first, output, "");
        ADD_FAILURE() << "an immutable key was replaced";
    } catch (const std::error_code& code) {
        EXPECT_EQ(code, std::errc::operation_not_permitted) << code.message();
        EXPECT_NE(code.message().find(key.string()), std::string::npos) << code.message();
    }
    const auto after = listing(folder.path(""));
    run_tool("chattr", {"-i", key.string()});
    EXPECT_EQ(after, before);
}

TEST(OutputFiles, PassphrasesUpToTheLongestTheToolsTakeOpenTheFilesAndLongerOnesAreRefused)
{
    const test::scratch_folder folder;
    const auto made = certificate();
    std::string longest;
    while (longest.size() + 2 <= max_passphrase_bytes) longest += "\u00e4";
    longest.resize(max_passphrase_bytes, 'x');
    const auto written = write_pem_pair(*made.second, *made.first, folder.path("long.crt"), longest);
    EXPECT_EQ(public_key("pkey", written[1], {"-passin", "pass:" + longest}), public_key("x509", written[0]));
    accepted("certtool", {"-k", "--infile", written[1].string(), "--password", longest});
    const auto bundle = write_pkcs12(*made.second, *made.first, folder.path("long.pfx"), longest);
    accepted("certtool", {"--p12-info", "--inder", "--infile", bundle[0].string(), "--password", longest});

    const std::string too_long = longest + "x";
    test::expect_refusal([&] { write_pem_pair(*made.second, *made.first, folder.path("a.crt"), too_long); },
                         certificate_errc::passphrase_too_long, "1023 bytes");
    test::expect_refusal([&] { write_pkcs12(*made.second, *made.first, folder.path("a.pfx"), too_long); },
                         certificate_errc::passphrase_too_long, "1024 bytes");
    EXPECT_EQ(listing(folder.path("")).size(), 3u);
}

TEST(OutputFiles, TheLongestFileNameAFolderTakesStillWrites)
{
    const test::scratch_folder folder;
    const auto made = certificate();
    const fs::path output = folder.path(std::string(251, 'n') + ".crt");
    const auto written = write_pem_pair(*made.second, *made.first, output, "");
    EXPECT_EQ(file_text(written[0]).rfind("-----BEGIN CERTIFICATE-----", 0), 0u);
    EXPECT_EQ(file_text(written[1]).rfind("-----BEGIN PRIVATE KEY-----", 0), 0u);
}

TEST(OutputFiles, APassphraseWithANulCharacterIsRefused)
{
    using namespace std::string_view_literals;
    const test::scratch_folder folder;
    const auto made = certificate();
    test::expect_refusal([&] { write_pem_pair(*made.second, *made.first, folder.path("a.crt"), "se\0cret"sv); },
                         certificate_errc::nul_character, "passphrase");
    test::expect_refusal([&] { write_pkcs12(*made.second, *made.first, folder.path("a.pfx"), "se\0cret"sv); },
                         certificate_errc::nul_character, "passphrase");
    EXPECT_TRUE(listing(folder.path("")).empty());
}

TEST(SecretText, TakingAStringWipesWhatTheSourceStillHolds)
{
    std::string passphrase = "short";  // held inside the string object itself, so a move copies it
    const secret_text secret(std::move(passphrase));
    EXPECT_EQ(secret.view(), "short");
    const std::string_view left(passphrase.data(), 5);
    EXPECT_EQ(left, std::string_view("\0\0\0\0\0", 5));
}
