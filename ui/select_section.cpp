/*
 * Loads two image files, lists their section headers side by side and keeps the row picked in each
 * list. The caller sets both paths before the modal call, which fills the lists first and returns
 * cancel without running if a path is empty. From then on each selection change stores that list's
 * row number in a public field, and the OK handler turns the two fields into accept or reject.
 */
#include "ui/select_section.h"

#include <QIcon>
#include <QPushButton>
#include <QStringDecoder>
#include <array>
#include <cstring>

#include "engine/loaded_file.h"
#include "ui/app_icon.h"
#include "ui/dialog_template.h"
#include "ui/ferlo_dlg.h"
#include "ui/my_list_ctrl.h"
#include "ui/platform.h"

namespace ferlo {

namespace {

constexpr const char* kHeader1 = "File 1|V Addr.|V Size|R Offset|R Size|Sign";
constexpr const char* kHeader2 = "File 2|V Addr.|V Size|R Offset|R Size|Sign";

// The ids reappear in the constructor's findChild names, such as 1005 in "list1005", so both have
// to change together.
constexpr std::array<ControlSpec, 4> kSelectTemplate{{
    {1, ControlKind::DefaultButton, "OK", 253, 153, 50, 14},
    {1005, ControlKind::ListView, "", 7, 7, 296, 70},
    {1006, ControlKind::ListView, "", 7, 79, 296, 70},
    {0, ControlKind::Label, "Select one section from each file.", 7, 158, 229, 9},
}};

QString Hex8(std::uint32_t value) {
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

// Equal kinds are not enough: two files of the same other kind are refused, and so is PE32 against
// PE32+.
bool SameImageKind(const LoadedFile& file1, const LoadedFile& file2) {
    return (file1.kind == KindPE32 || file1.kind == KindPE32Plus) && file1.kind == file2.kind;
}

void FillList(CMyListCtrl& list, const LoadedFile& file) {
    const std::uint32_t count = UsableSectionCount(file);
    for (std::uint32_t index = 0; index < count; ++index) {
        if (const std::optional<SectionHeader> header = ReadSectionHeader(file, index)) {
            list.AddRow(SectionRowCells(*header));
        }
    }
    list.AutoSizeColumns();
}

}  // namespace

QString SectionNameText(const std::uint8_t (&name)[8]) {
    // A name that fills all eight bytes has no terminator, so the search is bounded: ".text" gives
    // length 5, an eight-letter name gives 8.
    const void* zero = std::memchr(name, 0, sizeof name);
    const auto length =
        zero == nullptr ? sizeof name
                        : static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - name);
    QStringDecoder decode(QStringDecoder::System);
    // The decoder returns a lazy proxy, and converting it to QString does the decoding. With auto
    // here, hasError would be asked before any byte was decoded.
    QString text = decode(QByteArrayView(name, static_cast<qsizetype>(length)));
    return decode.hasError() ? QString() : text;
}

QStringList SectionRowCells(const SectionHeader& header) {
    // The cells follow the column order of the header strings; the gap pads every cell but the
    // last.
    const QString gap = QStringLiteral("  ");
    return {SectionNameText(header.name) + gap, Hex8(header.virtualAddress) + gap,
            Hex8(header.virtualSize) + gap,     Hex8(header.pointerToRawData) + gap,
            Hex8(header.sizeOfRawData) + gap,   Hex8(header.characteristics)};
}

CSelectSection::CSelectSection(Platform& platform, QWidget* parent)
    : QDialog(parent), m_platform(platform) {
    setWindowTitle(QStringLiteral("Select sections to be compared"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    BuildDialog(*this, 310, 174, kSelectTemplate, [&platform](const ControlSpec&, QWidget* owner) {
        return new CMyListCtrl(platform, owner);
    });
    list1 = findChild<CMyListCtrl*>(QStringLiteral("list1005"));
    list2 = findChild<CMyListCtrl*>(QStringLiteral("list1006"));
    connect(list1, &QTableWidget::itemSelectionChanged, this,
            [this] { section1 = list1->FirstSelectedRow(); });
    connect(list2, &QTableWidget::itemSelectionChanged, this,
            [this] { section2 = list2->FirstSelectedRow(); });
    connect(findChild<QPushButton*>(QStringLiteral("button1")), &QPushButton::clicked, this,
            &CSelectSection::OnBnClickedOk);
}

int CSelectSection::DoModal() {
    if (!OnInitDialog()) return kModalCancel;
    return m_platform.RunModal(*this);
}

bool CSelectSection::OnInitDialog() {
    setWindowIcon(AppIcon());
    list1->AddColumns(QString::fromLatin1(kHeader1));
    list1->AutoSizeColumns();
    list2->AddColumns(QString::fromLatin1(kHeader2));
    list2->AutoSizeColumns();
    if (path1.isEmpty() || path2.isEmpty()) {
        m_platform.MessageBox(this, QStringLiteral("Please select files to be compared."));
        return false;
    }
    FillLists();
    return true;
}

void CSelectSection::FillLists() {
    const std::unique_ptr<LoadedFile> file1 = LoadFile(ToPath(path1));
    const std::unique_ptr<LoadedFile> file2 = LoadFile(ToPath(path2));
    // On a mismatch both lists stay empty but the dialog still opens; with no row to pick, the
    // indices keep their starting -1 and OK rejects.
    if (!SameImageKind(*file1, *file2)) return;
    FillList(*list1, *file1);
    FillList(*list2, *file2);
}

// A negative index means no row is chosen. OK then still closes the dialog, with a rejected
// result.
void CSelectSection::OnBnClickedOk() {
    done(section2 < 0 || section1 < 0 ? QDialog::Rejected : QDialog::Accepted);
}

}  // namespace ferlo
