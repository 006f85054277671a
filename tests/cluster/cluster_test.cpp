// Two web servers sharing the working directory on a GlusterFS volume,
// behind HAProxy: rounds of requests at once that write one file (one
// target from different sources, attachments of one name from different
// mails) leave it as one run's whole output on every brick and through
// both mounts, requests that encode it meanwhile get one run's whole
// output, and the other web server then reads it whole; a brick killed
// in the middle of a round changes nothing and heals; a web server down
// leaves the requests to the other.
//   partcodec_cluster --program=PATH --folder=DIR [gtest flags]
// Runs inside tests/cluster/in_namespaces.sh DIR, as root.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cluster_site.h"
#include "http_client.h"
#include "support/bytes.h"
#include "support/files.h"
#include "support/options.h"

namespace {

std::string g_program;
std::string g_folder;

using support::random_bytes;

// A mail carrying bytes as the attachment name.
std::string mail_with(const std::string& name, const std::string& bytes)
{
    return "MIME-Version: 1.0\n"
           "Content-Type: multipart/mixed; boundary=\"b\"\n"
           "\n"
           "--b\n"
           "Content-Type: application/octet-stream; name=\"" + name + "\"\n"
           "Content-Disposition: attachment; filename=\"" + name + "\"\n"
           "Content-Transfer-Encoding: base64\n"
           "\n" +
           support::mode_e_lines(bytes) + "--b--\n";
}

// A mount's view of a file the bricks hold whole: the client may serve
// pages it read before the round for a moment, so a view that is none of
// the allowed ones is read again, for up to five seconds.
std::optional<std::string> read_settled(const std::string& path, const std::set<std::string>& allowed)
{
    std::optional<std::string> bytes = support::read_file_if_there(path);
    for (int tries = 0; tries < 50 && bytes && allowed.count(*bytes) == 0; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        bytes = support::read_file_if_there(path);
    }
    return bytes;
}

// The cluster, started once for every test.
cluster::Cluster* g_cluster = nullptr;

class ClusterEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        cluster::Options options;
        options.folder = g_folder;
        options.program = g_program;
        try {
            cluster_ = std::make_unique<cluster::Cluster>(options);
            g_cluster = cluster_.get();
        } catch (const std::exception& error) {
            std::cout << "the cluster does not start: " << error.what() << "\n";
        }
    }
    void TearDown() override
    {
        g_cluster = nullptr;
        cluster_.reset();
    }

private:
    std::unique_ptr<cluster::Cluster> cluster_;
};

struct Answer {
    int status = -1;
    std::string body;
    std::string error;
};

// GETs every target at once through port, one thread a request.
std::vector<Answer> at_once(int port, const std::vector<std::string>& targets,
                            std::atomic<int>* finished = nullptr)
{
    std::vector<Answer> answers(targets.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < targets.size(); ++i)
        threads.emplace_back([&, i] {
            try {
                const http::Response response =
                    http::get(port, targets[i], std::chrono::seconds(240));
                answers[i].status = response.status;
                answers[i].body = response.body;
            } catch (const std::exception& error) {
                answers[i].error = error.what();
            }
            if (finished != nullptr)
                ++*finished;
        });
    for (auto& thread : threads)
        thread.join();
    return answers;
}

class Cluster : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(g_cluster, nullptr) << "no cluster (see the message above)";
        c_ = g_cluster;
    }

    // The file as every brick given and both mounts hold it must be one of
    // the candidates, the same everywhere; returns it.
    std::string expect_one_whole(const std::string& name, const std::vector<std::string>& candidates,
                                 const std::vector<int>& bricks = {0, 1, 2})
    {
        std::vector<std::pair<std::string, std::optional<std::string>>> views;
        for (int b : bricks)
            views.push_back({"brick " + std::to_string(b + 1),
                             support::read_file_if_there(c_->brick_work(b) + name)});
        const std::set<std::string> allowed(candidates.begin(), candidates.end());
        for (int s = 0; s < c_->web_servers(); ++s)
            views.push_back({"mount of web server " + std::to_string(s + 1),
                             read_settled(c_->work(s) + name, allowed)});
        std::optional<std::string> first;
        for (const auto& [where, bytes] : views) {
            if (!bytes) {
                ADD_FAILURE() << where << " has no " << name;
                continue;
            }
            EXPECT_EQ(allowed.count(*bytes), 1u)
                << where << ": " << name << " (" << bytes->size() << " bytes) is no run's whole output";
            if (!first)
                first = bytes;
            else
                EXPECT_TRUE(*bytes == *first) << where << " holds another " << name;
        }
        return first.value_or("");
    }

    // Each web server, asked directly, encodes the file whole.
    void expect_each_server_encodes(const std::string& name, const std::string& bytes)
    {
        for (int s = 0; s < c_->web_servers(); ++s) {
            const http::Response response =
                http::get(c_->web_port(s), "/cgi-bin/partcodec?e+" + name, std::chrono::seconds(240));
            EXPECT_EQ(response.status, 200) << "web server " << s + 1;
            EXPECT_TRUE(response.body == support::mode_e_lines(bytes))
                << "web server " << s + 1 << " gave another encoding of " << name << " ("
                << response.body.size() << " characters, " << support::mode_e_lines(bytes).size() << " expected)";
        }
    }

    // The writers' requests at once, each of the first kReaders followed
    // by one that encodes the file they write; each writer's answer must
    // be `printed`, and each reader's the encoding of one of the views
    // (what the file held before, or one writer's whole output).
    void round_with_readers(const std::vector<std::string>& writers, const std::string& printed,
                            const std::string& name, const std::vector<std::string>& views)
    {
        std::vector<std::string> targets;
        std::vector<bool> reads;
        for (std::size_t k = 0; k < writers.size(); ++k) {
            targets.push_back(writers[k]);
            reads.push_back(false);
            if (k < kReaders) {
                targets.push_back("/cgi-bin/partcodec?e+" + name);
                reads.push_back(true);
            }
        }
        const std::vector<Answer> answers = at_once(c_->proxy_port(), targets);
        const std::set<std::string> allowed(views.begin(), views.end());
        for (std::size_t i = 0; i < answers.size(); ++i) {
            const Answer& a = answers[i];
            EXPECT_EQ(a.status, 200) << a.error;
            if (!reads[i]) {
                EXPECT_EQ(a.body, printed);
                continue;
            }
            const std::string seen = support::unbase64(a.body);
            EXPECT_TRUE(a.body == support::mode_e_lines(seen))
                << "request " << i + 1 << ": the encoding of " << name << " is not whole";
            EXPECT_EQ(allowed.count(seen), 1u)
                << "request " << i + 1 << " saw " << seen.size() << " bytes of " << name
                << ", no run's whole output";
        }
    }

    static constexpr std::size_t kReaders = 3;
    cluster::Cluster* c_ = nullptr;
};

constexpr int kRuns = 4;
constexpr int kRounds = 3;
constexpr std::size_t kSize = 3 * 1024 * 1024;

TEST_F(Cluster, RoundsIntoOneTargetLeaveOneRunsWholeOutput)
{
    std::string before = "before the first round\n";
    c_->put("out.txt", before);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        std::vector<std::string> targets, outputs;
        for (int k = 0; k < kRuns; ++k) {
            const std::string bytes = random_bytes(kSize + k, 100u * round + k);
            const std::string source = "src" + std::to_string(k) + ".bin";
            c_->put(source, bytes);
            targets.push_back("/cgi-bin/partcodec?e+" + source + "+out.txt");
            outputs.push_back(support::mode_e_lines(bytes));
        }
        std::vector<std::string> views = outputs;
        views.push_back(before);
        round_with_readers(targets, "", "out.txt", views);
        const std::string kept = expect_one_whole("out.txt", outputs);
        expect_each_server_encodes("out.txt", kept);
        before = kept;
    }
}

TEST_F(Cluster, RoundsOfMailsLeaveOneWholeAttachment)
{
    std::string before = "before the first round\n";
    c_->put("same.bin", before);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        std::vector<std::string> targets, originals;
        for (int k = 0; k < kRuns; ++k) {
            const std::string bytes = random_bytes(kSize - k, 1000u + 100u * round + k);
            const std::string mail = "mail" + std::to_string(k) + ".eml";
            c_->put(mail, mail_with("same.bin", bytes));
            targets.push_back("/cgi-bin/partcodec?d+" + mail);
            originals.push_back(bytes);
        }
        std::vector<std::string> views = originals;
        views.push_back(before);
        round_with_readers(targets, "same.bin\n", "same.bin", views);
        const std::string kept = expect_one_whole("same.bin", originals);
        expect_each_server_encodes("same.bin", kept);
        before = kept;
    }
}

TEST_F(Cluster, BrickKilledInARoundChangesNothingAndHeals)
{
    constexpr int kLost = 2;
    std::vector<std::string> targets, outputs;
    for (int k = 0; k < kRuns; ++k) {
        const std::string bytes = random_bytes(3 * kSize + k, 5000u + k);
        const std::string source = "big" + std::to_string(k) + ".bin";
        c_->put(source, bytes);
        targets.push_back("/cgi-bin/partcodec?e+" + source + "+down.txt");
        outputs.push_back(support::mode_e_lines(bytes));
    }
    std::atomic<int> finished{0};
    std::vector<Answer> answers;
    std::thread round([&] { answers = at_once(c_->proxy_port(), targets, &finished); });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const int finished_before = finished;
    c_->kill_brick(kLost);
    round.join();
    EXPECT_LT(finished_before, kRuns) << "every request had ended before the brick was killed";
    for (const Answer& a : answers) {
        EXPECT_EQ(a.status, 200) << a.error;
        EXPECT_EQ(a.body, "");
    }
    const std::string kept = expect_one_whole("down.txt", outputs, {0, 1});
    expect_each_server_encodes("down.txt", kept);

    std::string heal;
    ASSERT_TRUE(c_->restart_bricks_and_heal(std::chrono::seconds(180), heal))
        << "the volume did not heal:\n" << heal;
    EXPECT_EQ(expect_one_whole("down.txt", outputs), kept);
}

// Last: the server stays down.
TEST_F(Cluster, WebServerDownLeavesTheRequestsToTheOther)
{
    const std::string bytes = random_bytes(4096, 77);
    c_->put("small.bin", bytes);
    c_->stop_web(1);
    for (int n = 0; n < 6; ++n) {
        const http::Response response =
            http::get(c_->proxy_port(), "/cgi-bin/partcodec?e+small.bin", std::chrono::seconds(60));
        EXPECT_EQ(response.status, 200) << "request " << n + 1;
        EXPECT_TRUE(response.body == support::mode_e_lines(bytes)) << "request " << n + 1;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!support::Options().value("program", g_program).value("folder", g_folder).parse(argc, argv))
        return 2;
    if (g_program.empty() || g_folder.empty()) {
        std::cerr << "usage: partcodec_cluster --program=PATH --folder=DIR\n";
        return 2;
    }
    testing::AddGlobalTestEnvironment(new ClusterEnvironment);
    return RUN_ALL_TESTS();
}
