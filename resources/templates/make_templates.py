#!/usr/bin/env python3
"""Writes the two export templates of this folder: export01.xlsx (the workbook a person's
appointment list is written into) and Appointment.docx (the appointment letter with its
tm_* bookmarks). Run it after changing the layouts below; the files are committed."""
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
STAMP = (2024, 1, 1, 0, 0, 0)


def write_zip(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts:
            info = zipfile.ZipInfo(name, STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text)


XML = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"


def workbook():
    sheet_ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"

    def text_cell(ref, text, style=0):
        return f'<c r="{ref}" t="inlineStr" s="{style}"><is><t>{text}</t></is></c>'

    rows = [
        (1, text_cell("A1", "Appointment list", 1)),
        (2, text_cell("A2", "for the person named below")),
        (4, text_cell("A4", "Address", 1)),
        (9, text_cell("A9", "Appointments", 1)),
    ]
    sheet_data = "".join(f'<row r="{r}">{cells}</row>' for r, cells in rows)
    return [
        ("[Content_Types].xml", XML +
         '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>'
         '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
         '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
         '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
         '</Types>'),
        ("_rels/.rels", XML +
         f'<Relationships xmlns="{PKG_REL}">'
         f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/>'
         '</Relationships>'),
        ("xl/workbook.xml", XML +
         f'<workbook xmlns="{sheet_ns}" xmlns:r="{REL}">'
         '<sheets><sheet name="Appointments" sheetId="1" r:id="rId1"/></sheets></workbook>'),
        ("xl/_rels/workbook.xml.rels", XML +
         f'<Relationships xmlns="{PKG_REL}">'
         f'<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
         f'<Relationship Id="rId2" Type="{REL}/styles" Target="styles.xml"/>'
         '</Relationships>'),
        ("xl/styles.xml", XML +
         f'<styleSheet xmlns="{sheet_ns}">'
         '<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font>'
         '<font><b/><sz val="14"/><name val="Calibri"/></font></fonts>'
         '<fills count="2"><fill><patternFill patternType="none"/></fill>'
         '<fill><patternFill patternType="gray125"/></fill></fills>'
         '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
         '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
         '<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
         '<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/></cellXfs>'
         '</styleSheet>'),
        ("xl/worksheets/sheet1.xml", XML +
         f'<worksheet xmlns="{sheet_ns}" xmlns:r="{REL}">'
         '<cols><col min="1" max="1" width="30" customWidth="1"/>'
         '<col min="2" max="8" width="16" customWidth="1"/></cols>'
         f'<sheetData>{sheet_data}</sheetData>'
         '<pageMargins left="0.5" right="0.5" top="0.6" bottom="0.6" header="0.3" footer="0.3"/>'
         '<pageSetup paperSize="9" orientation="portrait"/>'
         '</worksheet>'),
    ]


def letter():
    w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
    ids = iter(range(100))

    def bookmark(name, placeholder):
        i = next(ids)
        return (f'<w:bookmarkStart w:id="{i}" w:name="{name}"/>'
                f'<w:r><w:t xml:space="preserve">{placeholder}</w:t></w:r>'
                f'<w:bookmarkEnd w:id="{i}"/>')

    def para(*content, bold=False):
        props = '<w:pPr><w:rPr><w:b/></w:rPr></w:pPr>' if bold else ''
        return f'<w:p>{props}{"".join(content)}</w:p>'

    def label(text):
        return f'<w:r><w:t xml:space="preserve">{text}</w:t></w:r>'

    body = [
        para(bookmark("tm_customer_name", "[Name]")),
        para(bookmark("tm_customer_street", "[Street]")),
        para(bookmark("tm_customer_city", "[Postcode Town]")),
        para(label("Phone: "), bookmark("tm_customern_phone", "[Phone]")),
        para(),
        para(label("Your appointment"), bold=True),
        para(label("Day: "), bookmark("tm_day", "[Weekday]"), label(", "),
             bookmark("tm_date", "[Date]"), label(", "), bookmark("tm_time", "[Time]")),
        para(label("With: "), bookmark("tm_executives", "[Practitioners]")),
        para(label("Room: "), bookmark("tm_rooms", "[Rooms]")),
        para(label("Assisted by: "), bookmark("tm_assistants", "[Assistants]")),
        para(label("Devices: "), bookmark("tm_devices", "[Devices]")),
        para(label("Services: "), bookmark("tm_treatments", "[Services]")),
        para(label("Kind: "), bookmark("tm_type", "[Type]")),
        para(label("Note: "), bookmark("tm_info", "[Note]")),
        para(),
        para(label("Booked by "), bookmark("tm_editor", "[Operator]")),
        # The date again through a field, so that a field's result follows the bookmark.
        para(label("Please keep the date: "),
             '<w:r><w:fldChar w:fldCharType="begin"/></w:r>'
             '<w:r><w:instrText xml:space="preserve"> REF tm_date \\h </w:instrText></w:r>'
             '<w:r><w:fldChar w:fldCharType="separate"/></w:r>'
             '<w:r><w:t>[Date]</w:t></w:r>'
             '<w:r><w:fldChar w:fldCharType="end"/></w:r>'),
    ]
    header = (XML + f'<w:hdr xmlns:w="{w}">' +
              para(label("Appointment for "),
                   f'<w:fldSimple w:instr=" REF tm_customer_name \\h "><w:r><w:t>[Name]</w:t></w:r></w:fldSimple>') +
              '</w:hdr>')
    document = (XML + f'<w:document xmlns:w="{w}" xmlns:r="{REL}"><w:body>' + "".join(body) +
                '<w:sectPr><w:headerReference w:type="default" r:id="rId2"/>'
                '<w:pgSz w:w="11906" w:h="16838"/>'
                '<w:pgMar w:top="1417" w:right="1417" w:bottom="1134" w:left="1417" w:header="708" w:footer="708" w:gutter="0"/>'
                '</w:sectPr></w:body></w:document>')
    return [
        ("[Content_Types].xml", XML +
         '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>'
         '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
         '<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>'
         '<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>'
         '</Types>'),
        ("_rels/.rels", XML +
         f'<Relationships xmlns="{PKG_REL}">'
         f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="word/document.xml"/>'
         '</Relationships>'),
        ("word/_rels/document.xml.rels", XML +
         f'<Relationships xmlns="{PKG_REL}">'
         f'<Relationship Id="rId1" Type="{REL}/settings" Target="settings.xml"/>'
         f'<Relationship Id="rId2" Type="{REL}/header" Target="header1.xml"/>'
         '</Relationships>'),
        ("word/settings.xml", XML + f'<w:settings xmlns:w="{w}"/>'),
        ("word/header1.xml", header),
        ("word/document.xml", document),
    ]


write_zip(os.path.join(HERE, "export01.xlsx"), workbook())
write_zip(os.path.join(HERE, "Appointment.docx"), letter())
