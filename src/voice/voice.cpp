#include "voice.h"

#include "config/configuration.h"
#include "widgets/clickablelabel.h"
#include "upload/uploadimage.h"
#include "voice/frmvoice.h"
#include "voice/vocabulary.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QShowEvent>

namespace rpx {

Voice::Voice(Configuration& config, VoiceHandOver& handOver, std::function<void()> showWordDialog,
             QWidget* parent)
    : EditorWindow(QStringLiteral(" RPX-410 Voice Messages"), 8, parent), config_(config),
      handOver_(handOver), showWordDialog_(std::move(showWordDialog))
{
    auto* group = new QGroupBox(QStringLiteral("Message Group"));
    auto* groupLayout = new QHBoxLayout(group);
    OptMessSel[0] = new QRadioButton(QStringLiteral("Message 1 - 6"));
    OptMessSel[1] = new QRadioButton(QStringLiteral("Message 7 - 12"));
    for (int g = 0; g < 2; ++g) {
        groupLayout->addWidget(OptMessSel[size_t(g)]);
        connect(OptMessSel[size_t(g)], &QRadioButton::clicked, this,
                [this, g] { OptMessSel_Click(g); });
    }
    auto* rows = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        Label1[size_t(i)] = new QLabel;
        Label1[size_t(i)]->setMinimumWidth(24);
        Label1[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblMess[size_t(i)] = new ClickableLabel;
        lblMess[size_t(i)]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        lblMess[size_t(i)]->setMinimumWidth(420);
        lblMess[size_t(i)]->setWordWrap(true);
        connect(lblMess[size_t(i)], &ClickableLabel::clicked, this,
                [this, i] { lblMess_Click(i); });
        rows->addWidget(Label1[size_t(i)], i, 0);
        rows->addWidget(lblMess[size_t(i)], i, 1);
    }
    contents()->addWidget(group);
    contents()->addLayout(rows);
    OptMessSel[0]->setChecked(true);
}

void Voice::LoadMessages()
{
    const int offset = Offset();
    for (int i = 0; i < 6; ++i) {
        Label1[size_t(i)]->setText(QString::number(offset + i + 1));
        const QString& list = config_.ControllerData[size_t(36 + offset + i)];
        const int n = WordCount(list);
        QString words;
        if (n >= 1 && n <= kMaxVoiceWords) {
            for (int j = 1; j <= n; ++j)
                words += CodeToWord(list.mid(4 * (j - 1), 3)) + QLatin1Char(' ');
        }
        lblMess[size_t(i)]->setText(words);
    }
}

int Voice::CountSpaces(const QString& text)
{
    if (text.size() <= 2)
        return 0;
    return static_cast<int>(text.count(QLatin1Char(' ')));
}

void Voice::SaveVoice(int index)
{
    if (index < 0 || index > 5)
        return;
    QString& target = config_.ControllerData[size_t(36 + Offset() + index)];
    QString s = lblMess[size_t(index)]->text();
    if (s.isEmpty()) {
        target.clear();
        return;
    }
    const int n = CountSpaces(s) + 1;
    QString result;
    for (int k = 0; k < n; ++k) {
        const qsizetype blank = s.indexOf(QLatin1Char(' '));
        if (blank < 0 || k == n - 1) {
            result += WordToCode(TrimBlanks(blank < 0 ? s : s.left(blank + 1)));
            break;
        }
        result += WordToCode(TrimBlanks(s.left(blank + 1))) + QLatin1Char(',');
        s = TrimBlanks(s.mid(blank));
    }
    target = result;
}

void Voice::OptMessSel_Click(int group)
{
    if (group == MessageGroup)
        return;
    MessageGroup = group;
    LoadMessages();
}

void Voice::lblMess_Click(int index)
{
    if (index < 0 || index > 5)
        return;
    handOver_.EditMessageNumber = Offset() + index + 1;
    handOver_.OldMessageText = TrimBlanks(lblMess[size_t(index)]->text());
    if (showWordDialog_)
        showWordDialog_();
    lblMess[size_t(index)]->setText(handOver_.NewMessageText);
    if (handOver_.NewMessageText != handOver_.OldMessageText)
        SaveVoice(index);
}

void Voice::showEvent(QShowEvent* event)
{
    // Shown by the program, not restored from the minimized state: show what is stored.
    if (!event->spontaneous())
        LoadMessages();
    EditorWindow::showEvent(event);
}

} // namespace rpx
