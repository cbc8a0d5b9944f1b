/*
 * Matches scripted outcomes to pick requests in arrival order, whichever side comes first. Both
 * the answer methods and pick() end in deliver(), so afterwards at least one of the two lists is
 * empty. Callbacks are posted to the application object and run once control is back in the event
 * loop, not inside pick().
 */
#include "ScriptedImagePickerSource.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace Platform {

namespace {
// Answers on a later turn of the event loop, as the phone's picker does.
void later(QObject *context, std::function<void()> fn)
{
    QMetaObject::invokeMethod(context ? context : QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}
} // namespace

void ScriptedImagePickerSource::setAvailable(SourceType type, bool available)
{
    m_available[int(type)] = available;
}

void ScriptedImagePickerSource::answerWithImage(const QImage &image)
{
    m_answers.append({ Result::Kind::Picked, image, {} });
    deliver();
}

void ScriptedImagePickerSource::answerCancel()
{
    m_answers.append({ Result::Kind::Cancelled, {}, {} });
    deliver();
}

void ScriptedImagePickerSource::answerFailure(const QString &error)
{
    m_answers.append({ Result::Kind::Failed, {}, error });
    deliver();
}

bool ScriptedImagePickerSource::isSourceTypeAvailable(SourceType type) const
{
    return m_available[int(type)];
}

// Availability is not consulted here: a pick of a type marked unavailable is still counted and
// answered.
void ScriptedImagePickerSource::pick(SourceType type, QWidget *, Answer answer)
{
    ++m_pickCount;
    m_lastType = type;
    m_waiting.append(std::move(answer));
    deliver();
}

void ScriptedImagePickerSource::deliver()
{
    while (!m_answers.isEmpty() && !m_waiting.isEmpty()) {
        Answer answer = m_waiting.takeFirst();
        Result result = m_answers.takeFirst();
        later(nullptr, [answer, result] { answer(result); });
    }
}

} // namespace Platform
