// SPDX-License-Identifier: MIT
// Who may be sent to, and with which papers.
#include "tavelor/sending/transport.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>

#include "tavelor/sending/answer.hpp"
#include "tests/sending/offices.hpp"

namespace tavelor::sending {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(Address, IsHttpsOrThisComputer) {
  for (const char* const good :
       {"https://www1.agenciatributaria.gob.es/x", "http://127.0.0.1:8080/x", "http://127.9.9.9/",
        "http://localhost/", "http://[::1]:80/"}) {
    EXPECT_EQ(faultOfAddress(good), "") << good;
  }
  for (const char* const bad :
       {"http://example.com/", "http://127.0.0.1.example.com/", "http://10.0.0.1/",
        "ftp://127.0.0.1/", "file:///etc/passwd", "", "no address at all", "https://",
        "https://me:secret@example.com/", "http://localhost.example.com/"}) {
    EXPECT_NE(faultOfAddress(bad), "") << bad;
  }
  EXPECT_EQ(faultOfAddress(std::string(officeAddress(false))), "");
  EXPECT_EQ(faultOfAddress(std::string(officeAddress(true))), "");
}

TEST(Address, ThatMayNotBeUsedGetsNoMessage) {
  const Reply reply = post(Endpoint{.url = "http://192.0.2.1/"}, "<x/>");
  EXPECT_THAT(reply.fault, HasSubstr("is not https"));
  EXPECT_FALSE(reply.mayBeThere);
}

class EndpointTest : public ::testing::Test {
 protected:
  std::string complaint() {
    try {
      endpointOf(settings_, shop_.installation());
    } catch (const Error& error) {
      return error.description();
    }
    return {};
  }
  std::string file(const std::string& name) {
    return (std::filesystem::path(shop_.installation().folder()) / name).string();
  }
  test::Shop shop_;
  fiscal::Settings settings_ = fiscal::settings();
};

TEST_F(EndpointTest, OfAShopThatDoesNotSendIsNone) {
  settings_.mode = fiscal::Mode::kNotSending;
  EXPECT_THAT(complaint(), HasSubstr("does not send"));
}

TEST_F(EndpointTest, NeedsACertificateForTheOffice) {
  EXPECT_THAT(complaint(), HasSubstr("there is no certificate"));
  settings_.certificate = "shop.p12";
  EXPECT_THAT(complaint(), HasSubstr("shop.p12 is not there"));
  std::ofstream(file("shop.p12")) << "x";
  EXPECT_EQ(complaint(), "");
  EXPECT_EQ(endpointOf(settings_, shop_.installation()).url, officeAddress(false));
  settings_.isTest = true;
  EXPECT_EQ(endpointOf(settings_, shop_.installation()).url, officeAddress(true));
}

TEST_F(EndpointTest, TakesThePasswordFromTheEnvironment) {
  settings_.certificate = "shop.p12";
  std::ofstream(file("shop.p12")) << "x";
  settings_.passwordName = "TAVELOR_TEST_PASSWORD";
  unsetenv("TAVELOR_TEST_PASSWORD");
  EXPECT_THAT(complaint(), HasSubstr("the variable TAVELOR_TEST_PASSWORD"));
  setenv("TAVELOR_TEST_PASSWORD", "secret", 1);
  EXPECT_EQ(endpointOf(settings_, shop_.installation()).password, "secret");
  unsetenv("TAVELOR_TEST_PASSWORD");
}

TEST_F(EndpointTest, WithAnAddressThatMayNotBeUsedIsRefused) {
  settings_.endpoint = "http://example.com/";
  EXPECT_THAT(complaint(), HasSubstr("leaves this computer"));
}

/// An authority, the office's certificate and the shop's, by the openssl program.
class PapersTest : public fiscal::BookTest {
 protected:
  PapersTest() {
    make(
        "req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj '/CN=Test CA'"
        " -keyout ca.key -out ca.crt");
    for (const std::string name : {"office", "shop"}) {
      make("req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=" + name +
           " -addext subjectAltName=IP:127.0.0.1 -keyout " + name + ".key -out " + name + ".csr");
      make("x509 -req -in " + name +
           ".csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 "
           "-copy_extensions copy -out " +
           name + ".crt");
    }
    make("pkcs12 -export -in shop.crt -inkey shop.key -out shop.p12 -passout pass:secret");
    make("ec -in shop.key -aes256 -passout pass:secret -out locked.key");
    make("x509 -in shop.crt -out shop.pem");
    EXPECT_EQ(
        std::system(("cat '" + paper("locked.key") + "' >>'" + paper("shop.pem") + "'").c_str()),
        0);
  }
  void make(const std::string& arguments) {
    const std::string command =
        "cd '" + folder_.path().string() + "' && openssl " + arguments + " >>said 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  std::string paper(const std::string& name) { return (folder_.path() / name).string(); }
  Endpoint endpoint(const TaxOffice& office) {
    return {.url = office.url(),
            .certificate = paper("shop.p12"),
            .password = "secret",
            .authorities = paper("ca.crt")};
  }

  test::TemporaryFolder folder_;
};

TEST_F(PapersTest, AreShownAndAskedFor) {
  TaxOffice office({paper("office.crt"), paper("office.key"), paper("ca.crt")});
  office.setWait("0");
  sell(1.21);
  EXPECT_EQ(Sender(*book_, endpoint(office)).sendNext().accepted, 1);
  sell(1.21);
  Endpoint pem = endpoint(office);
  pem.certificate = paper("shop.pem");
  const Round round = Sender(*book_, pem).sendNext();
  EXPECT_EQ(round.accepted, 1) << round.reason;
}

TEST_F(PapersTest, OfAnOfficeThatNobodyVouchesForAreNotTaken) {
  TaxOffice office({paper("office.crt"), paper("office.key"), paper("ca.crt")});
  sell(1.21);
  Endpoint strict = endpoint(office);
  strict.authorities.clear();
  const Round round = Sender(*book_, strict).sendNext();
  EXPECT_EQ(round.what, What::kFailed);
  EXPECT_THAT(round.reason, HasSubstr("certificate"));
  EXPECT_EQ(documents("SELECT Count(*) FROM Fiscal_Envios"), "0") << "nothing was sent";
}

TEST_F(PapersTest, WithAWrongPasswordSendNothingAndTellNoPassword) {
  TaxOffice office({paper("office.crt"), paper("office.key"), paper("ca.crt")});
  sell(1.21);
  Endpoint wrong = endpoint(office);
  wrong.password = "another";
  const Round round = Sender(*book_, wrong).sendNext();
  EXPECT_EQ(round.what, What::kFailed);
  EXPECT_THAT(round.reason, HasSubstr("PKCS12"));
  EXPECT_THAT(round.reason, Not(HasSubstr("another")));
  EXPECT_EQ(documents("SELECT Count(*) FROM Fiscal_Envios"), "0");
}

TEST(AnswerRead, OfAnythingIsAnAnswerOrAReason) {
  const std::string envelope = "<e:Envelope xmlns:e='e'><e:Body>";
  for (const std::string& text :
       {std::string(), std::string("x"), std::string("<a/>"), std::string(1000, '<'),
        envelope + "</e:Body></e:Envelope>", envelope + "<Other/></e:Body></e:Envelope>",
        envelope + "<e:Fault/></e:Body></e:Envelope>", std::string("\0\xFF\xFE", 3)}) {
    const AnswerRead read = readAnswer(text);
    EXPECT_FALSE(read.answer) << text;
    EXPECT_NE(read.fault, "") << text;
  }
  const AnswerRead bare =
      readAnswer(envelope +
                 "<RespuestaRegFactuSistemaFacturacion><TiempoEsperaEnvio>x</TiempoEsperaEnvio>"
                 "<RespuestaLinea/></RespuestaRegFactuSistemaFacturacion></e:Body></e:Envelope>");
  ASSERT_TRUE(bare.answer);
  EXPECT_EQ(bare.answer->wait, std::nullopt);
  EXPECT_TRUE(bare.answer->lines.empty()) << "a line that does not read tells of no record";
}

}  // namespace
}  // namespace tavelor::sending
