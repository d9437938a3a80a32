/*
 * Applies a table of column descriptions to a dataset's fields, and looks up one description by
 * field name.
 */
#include "core/UColumnSpec.h"

#include "core/UDisplayFormat.h"
#include "core/UqvGuarded.h"
#include "platform/db/UDataSet.h"
#include "platform/db/UField.h"

void ApplyFieldSpecs(TDataSet *dataSet, std::span<const TqvColumnSpec> specs)
{
    dataSet->DisableControls();
    // Runs on every way out, an exception included, so the controls are not left disabled.
    TqvAtExit enable([dataSet] { dataSet->EnableControls(); });
    for (const TqvColumnSpec &spec : specs) {
        const QString name = QString::fromLatin1(spec.Field);
        TField *field = spec.Options & colOptional ? dataSet->FindField(name) : dataSet->FieldByName(name);
        if (!field)
            continue;
        // Blank captions and zero widths leave the field's own settings alone.
        if (spec.Caption && *spec.Caption)
            field->SetDisplayLabel(ColumnCaption(spec));
        if (spec.Width > 0)
            field->SetDisplayWidth(spec.Width);
        // Only one alignment applies: left wins over right, and right over center.
        if (spec.Options & colLeft)
            field->SetAlignment(taLeftJustify);
        else if (spec.Options & colRight)
            field->SetAlignment(taRightJustify);
        else if (spec.Options & colCenter)
            field->SetAlignment(taCenter);
        if (spec.Options & colHidden)
            field->SetVisible(false);
        if (spec.Options & colMoney)
            field->OnGetText = &dispfmt::CurrencyGetText;
    }
}

// The result points into the caller's specs, which must outlive it; null means no match.
const TqvColumnSpec *FindColumnSpec(std::span<const TqvColumnSpec> specs, const QString &field)
{
    const QString name = field.trimmed();
    for (const TqvColumnSpec &spec : specs)
        if (name.compare(QLatin1String(spec.Field), Qt::CaseInsensitive) == 0)
            return &spec;
    return nullptr;
}
