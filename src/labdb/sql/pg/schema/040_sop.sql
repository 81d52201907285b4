-- sop: the laboratory's work instructions. Test_Group lists the test groups
-- a document belongs to, each name followed by a semicolon; the document is
-- DOC_ID + '.' + DOC_TYPE on the document server (no DOC_TYPE: nothing to
-- open yet).
create table sop.documents (
    DOC_NO      integer primary key,
    Test_Group  text not null,
    DOC_ID      text not null,
    DOC_TYPE    text,
    TITLE       text not null,
    REVISION    text
);
