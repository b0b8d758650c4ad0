#include "forms/frm_about.h"
#include "ui_frm_about.h"

#include "buildinfo.h"
#include "kit/contrast.h"
#include "kit/form.h"
#include "kit/openurl.h"

#include <QEvent>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>

TFrmAbout *FrmAbout = nullptr;

namespace {

// The height the history needs in 'memo' at 'viewportWidth' to show all its lines, wrapped the
// way a plain text edit lays out its document.
int historyHeight(const QPlainTextEdit *memo, const QString &history, int viewportWidth)
{
    const QTextDocument *document = memo->document();
    const qreal margin = document->documentMargin();
    qreal height = 2 * margin;
    for (const QString &text : history.split(u'\n')) {
        QTextLayout layout(text, memo->font());
        layout.setTextOption(document->defaultTextOption());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(viewportWidth - 2 * margin);
            height += line.height();
            if (line.leading() < 0)
                height += std::ceil(line.leading());
        }
        layout.endLayout();
    }
    // A plain text edit counts its last line as shown only with a pixel to spare below it.
    return int(std::ceil(height)) + 1;
}

} // namespace

TFrmAbout::TFrmAbout(QWidget *parent)
    : kit::Dialog(parent)
    , ui(std::make_unique<Ui::TFrmAbout>())
{
    ui->setupUi(this);
    // The address is a setting of the build, so it cannot stand in the layout file.
    ui->Label3->setText(QString::fromUtf8(BuildInfo::SiteAddress));
    kit::applyDesignedSettings(this);

    m_designedSize = size();
    for (QWidget *component : std::array<QWidget *, 5>{ui->Label1, ui->Label2, ui->Label3, ui->Memo1, ui->Button1})
        m_designed.emplace_back(component, component->geometry());
    std::sort(m_designed.begin(), m_designed.end(),
              [](const auto &a, const auto &b) { return a.second.top() < b.second.top(); });
    m_history = ui->Memo1->toPlainText();
    m_addressColour = ui->Label3->palette().color(QPalette::Active, QPalette::WindowText);

    fitToTexts();
    updateAddressColour();
}

TFrmAbout::~TFrmAbout() = default;

// The dialog was designed for a narrower system font than many desktops use. Where its texts fit,
// it keeps its designed size and places. Where they do not, it grows just enough: as wide as the
// widest label needs, with the history as wide as the dialog allows and as tall as its wrapped
// lines need, and OK as far below it as designed.
void TFrmAbout::fitToTexts()
{
    const int margin = 8; // the memo's designed distance from the dialog's sides
    int width = m_designedSize.width();
    for (QLabel *label : {ui->Label1, ui->Label2, ui->Label3}) {
        label->resize(label->sizeHint());
        width = std::max(width, label->x() + label->width() + margin);
    }

    QPlainTextEdit *memo = ui->Memo1;
    const auto designedMemo = std::find_if(m_designed.cbegin(), m_designed.cend(),
                                           [memo](const auto &designed) { return designed.first == memo; });
    const int memoWidth = width - (m_designedSize.width() - designedMemo->second.width());
    const int chromeWidth = memo->width() - memo->contentsRect().width();
    const int chromeHeight = memo->height() - memo->contentsRect().height();
    const int growth = width - m_designedSize.width();

    // Components stay at their designed tops unless the one above would overlap them; what lies
    // below the history moves down by as much as the history grew.
    int below = 0;
    int shift = 0;
    for (const auto &[component, designed] : m_designed) {
        QRect placed(designed.topLeft(), component == memo ? designed.size() : component->size());
        if (component == memo) {
            placed.setWidth(memoWidth);
            placed.setHeight(std::max(designed.height(),
                                      historyHeight(memo, m_history, memoWidth - chromeWidth) + chromeHeight));
        } else if (component == ui->Button1) {
            // The button keeps its place relative to the dialog's centre.
            placed.moveLeft(designed.left() + growth / 2);
        }
        placed.moveTop(std::max(designed.top() + shift, below));
        component->setGeometry(placed);
        below = placed.bottom() + 1;
        if (component == memo)
            shift = placed.bottom() - designed.bottom();
    }
    const int bottomMargin = m_designedSize.height() - (m_designed.back().second.bottom() + 1);
    resize(width, std::max(m_designedSize.height(), below + bottomMargin));
}

// The address is blue as designed. On a dark colour scheme pure blue is all but invisible, so it
// takes the nearest lighter blue that reads against the dialog's background.
void TFrmAbout::updateAddressColour()
{
    const QColor colour = kit::readableColour(m_addressColour, palette().color(backgroundRole()));
    QPalette addressPalette = ui->Label3->palette();
    addressPalette.setColor(QPalette::Active, QPalette::WindowText, colour);
    addressPalette.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    ui->Label3->setPalette(addressPalette);
}

void TFrmAbout::changeEvent(QEvent *event)
{
    kit::Dialog::changeEvent(event);
    // A desktop can change its font or its colour scheme while the program runs.
    if (event->type() == QEvent::FontChange)
        fitToTexts();
    else if (event->type() == QEvent::PaletteChange)
        updateAddressColour();
}

void TFrmAbout::Button1Click()
{
    close();
}

void TFrmAbout::Label3Click()
{
    kit::openWebSite(QString::fromUtf8(BuildInfo::SiteAddress));
}
