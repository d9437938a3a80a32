CREATE OR REPLACE FUNCTION qvGetMaxYuDingNumber(OUT nMaxYdNumber integer) AS $$
BEGIN
  SELECT coalesce(max(ydNumber), 0) INTO nMaxYdNumber FROM YuDingInfo;
END;
$$ LANGUAGE plpgsql
go
