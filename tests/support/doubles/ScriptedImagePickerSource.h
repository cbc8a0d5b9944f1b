#pragma once

#include "ImagePicker.h"

#include <QList>

namespace Platform {

// A scripted picture source for tests: each pick takes the next queued answer (or waits for one).
class ScriptedImagePickerSource : public ImagePickerSource {
public:
    void setAvailable(SourceType type, bool available);
    void answerWithImage(const QImage &image);
    void answerCancel();
    void answerFailure(const QString &error);

    int pickCount() const { return m_pickCount; }
    SourceType lastSourceType() const { return m_lastType; }

    bool isSourceTypeAvailable(SourceType type) const override;
    void pick(SourceType type, QWidget *parent, Answer answer) override;

private:
    void deliver();

    bool m_available[3] = { true, true, true };
    QList<Result> m_answers;
    QList<Answer> m_waiting;
    int m_pickCount = 0;
    SourceType m_lastType = SourceType::PhotoLibrary;
};

} // namespace Platform
