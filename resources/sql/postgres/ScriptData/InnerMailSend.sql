CREATE TABLE InnerMailSend (
    mailId serial PRIMARY KEY,
    mailState int DEFAULT 0,
    mailType int DEFAULT 0,
    mailLevel int DEFAULT 0,
    mailSendRange int DEFAULT 0,
    mailSendBy citext NOT NULL,
    mailRecvBy citext NOT NULL,
    mailTitle citext,
    mailInfo citext,
    mailCreateTime timestamp(0),
    mailSenderIp citext
)
go
CREATE INDEX IX_InnerMailSend_mailSendBy ON InnerMailSend (mailSendBy)
go
