#pragma once
// THTTPGet fetches one URL into a file or a text on a worker thread of its own and reports
// progress and the outcome on the GUI thread. THTTPGetThread is that worker.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Events are method pointers: an object bound to one of its members, called only when assigned.
using TNotifyEvent = std::function<void(QObject* Sender)>;
using TOnProgressEvent = std::function<void(QObject* Sender, qint32 TotalSize, qint32 Readed)>;
using TOnDoneFileEvent = std::function<void(QObject* Sender, const QString& FileName, qint32 FileSize)>;
using TOnDoneStringEvent = std::function<void(QObject* Sender, const QByteArray& Result)>;

// Binds a member function to its object, as an event handler.
template <class C, class... Args>
std::function<void(Args...)> Method(C* object, void (C::*member)(Args...))
{
    return [object, member](Args... args) { (object->*member)(std::forward<Args>(args)...); };
}

class THTTPGet;

// The run time's text-to-integer conversion: leading blanks, a sign, decimal or $/0x hex and
// nothing after the number; false when the text is not a 32-bit integer.
bool StrToInt32(const QByteArray& text, qint32& value);

class THTTPGetThread : public QThread {
    Q_OBJECT
public:
    THTTPGetThread(const QString& AcceptTypes, const QString& Agent, const QString& URL, const QString& FileName,
                   const QString& UserName, const QString& Password, const QString& PostQuery, const QString& Referer,
                   bool BinaryData, bool UseCache, TOnProgressEvent OnProgress, bool ToFile);

    // Splits "http://host/resource" into host and resource; no port or other scheme is split off.
    static void SplitURL(const QString& URL, QString& Host, QString& Resource);

    // Workers not yet freed (running, or ended with their delete still queued); the program
    // waits for them before it exits.
    static int Running() { return s_running.load(); }
    // Flushes a downloaded file's data to the disk (fdatasync); tests make it fail.
    static inline std::atomic<int (*)(int fd)> SyncFile{nullptr};
    ~THTTPGetThread() override;

    void Terminate();
    bool Terminated() const { return m_terminated.load(); }
    // Runs on the GUI thread once Execute has returned; the worker waits for it.
    std::function<void(THTTPGetThread*)> OnTerminate;

    // Read by the GUI thread while the worker waits in a synchronous call.
    QString AcceptTypes, Agent, URL, FileName;
    QByteArray StringResult;
    QString UserName, Password, PostQuery, Referer;
    bool BinaryData = false, UseCache = false;
    std::atomic<bool> Succeeded{false};
    qint32 FileSize = 0;
    bool ToFile = false;
    quint32 BytesToRead = 0;
    qint32 BytesRead = 0;
    TOnProgressEvent OnProgress;
    // Set on the GUI thread when the component went away: nothing more reaches it or its owner.
    bool Detached = false;

protected:
    void run() override;

private:
    void Execute();
    void UpdateProgress();
    void CloseHandles();
    // Runs fn on the GUI thread and waits until it has run.
    void Synchronize(const std::function<void()>& fn);
    Q_INVOKABLE void RunSynchronized();

    // The call handed to the GUI thread. The handoff is ours, not a blocking queued call, so that
    // the order of the worker's writes and the call is one ThreadSanitizer can check. Shared, as
    // the worker still unlocks it after the GUI thread may have freed this object.
    struct SyncCall {
        std::mutex lock;
        std::condition_variable done;
        const std::function<void()>* call = nullptr;
    };
    const std::shared_ptr<SyncCall> m_sync = std::make_shared<SyncCall>();

    static std::atomic<int> s_running;
    std::atomic<bool> m_terminated{false};
    bool m_progressFailed = false;
    void* m_session = nullptr;
    void* m_connection = nullptr;
    void* m_request = nullptr;
};

class THTTPGet : public QObject {
    Q_OBJECT
public:
    explicit THTTPGet(QObject* Owner);
    ~THTTPGet() override;

    static const char* const DefaultAgent;
    // The most a GetString keeps of a body: far past any text it is for (a version file holds
    // one or two characters); a longer body fails the request.
    static constexpr qsizetype MaxStringSize = 64 * 1024;

    QString AcceptTypes = QStringLiteral("*/*");
    QString Agent;
    bool BinaryData = false;
    QString URL;
    bool UseCache = false;
    QString FileName;
    QString UserName;
    QString Password;
    QString PostQuery;
    QString Referer;
    bool WaitThread = false;
    TOnProgressEvent OnProgress;
    TOnDoneFileEvent OnDoneFile;
    TOnDoneStringEvent OnDoneString;
    TNotifyEvent OnError;

    void GetFile();
    void GetString();
    void Abort();

    bool Busy() const { return ActiveThread != nullptr; }

private:
    void Start(bool ToFile);
    void ThreadDone(THTTPGetThread* Sender);

    THTTPGetThread* ActiveThread = nullptr;
};
