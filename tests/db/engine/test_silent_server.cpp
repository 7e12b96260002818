// A server that takes the connection but never answers (a hung host),
// stood in for by a loopback socket that listens and reads nothing: a
// connection attempt gives up within its bound, in words.
#include "db/engine/PostgreSQLDatabase.h"

#include <QElapsedTimer>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback port whose connections the kernel completes and nobody ever
// reads or answers.
class SilentServer {
public:
  SilentServer() {
    mSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (mSocket < 0 || ::bind(mSocket, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(mSocket, 8) != 0 ||
        ::getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    mPort = ntohs(address.sin_port);
  }
  ~SilentServer() {
    if (mSocket >= 0) ::close(mSocket);
  }
  int port() const { return mPort; }

private:
  int mSocket = -1;
  int mPort = 0;
};

TEST(SilentServer, AConnectionAttemptGivesUpWithinItsBoundInWords) {
  SilentServer server;
  ASSERT_GT(server.port(), 0);
  // Both with and without SSL: libpq would otherwise try once more without.
  for (const int sslMode : {0, 2}) {
    SCOPED_TRACE(sslMode);
    auto db = PostgreSQLDatabase::create();
    db->setHost(QStringLiteral("127.0.0.1"));
    db->setPort(server.port());
    db->setDatabaseName(QStringLiteral("music"));
    db->setUserName(QStringLiteral("clerk"));
    db->setSSLMode(sslMode);
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(db->Connect());
    // A few seconds, not libpq's wait per address and per try.
    EXPECT_LT(waited.elapsed(), 8000);
    EXPECT_TRUE(db->ErrorMessage().startsWith(QStringLiteral("The server did not answer within ")))
        << db->ErrorMessage().toStdString();
    EXPECT_FALSE(db->IsConnected());
  }
}

}  // namespace
