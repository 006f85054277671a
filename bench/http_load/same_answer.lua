-- For wrk: every answer must be 200 with the same body as the first one.
-- Prints the figures as lines of their own and exits 1 when an answer
-- differed or a socket failed.
--   wrk -t4 -c8 -d10s -s same_answer.lua URL

-- One request a connection, as a web site's script asks (and as Apache
-- answers with KeepAlive Off).
wrk.headers["Connection"] = "close"

local threads = {}

function setup(thread)
   table.insert(threads, thread)
end

-- Each thread keeps the body of its first answer; done() checks that all
-- of them are one body.
first, good, bad, problem, capped = nil, 0, 0, nil, false
-- A bound on the answers a thread takes; the duration ends a run long
-- before, and a thread stopped by it voids the rate.
local cap = 2000000

function response(status, headers, body)
   if first == nil and status == 200 then
      first = body
   end
   if status == 200 and body == first then
      good = good + 1
   else
      bad = bad + 1
      if problem == nil then
         problem = "status " .. status .. ", " .. #body .. " bytes"
      end
   end
   if good + bad >= cap then
      capped = true
      wrk.thread:stop()
   end
end

function done(summary, latency, requests)
   local g, b, why, body = 0, 0, nil, nil
   for _, t in ipairs(threads) do
      g = g + t:get("good")
      b = b + t:get("bad")
      why = why or t:get("problem")
      if t:get("capped") then
         b = b + 1
         why = why or "a thread stopped after " .. cap .. " answers: the rate is void"
      end
      local f = t:get("first")
      if f ~= nil then
         if body == nil then
            body = f
         elseif f ~= body then
            b = b + 1
            why = why or "threads saw different bodies"
         end
      end
   end
   local e = summary.errors
   local failed = e.connect + e.read + e.write + e.timeout
   local seconds = summary.duration / 1e6
   io.write(string.format("%d answers in %.2f s: %d good, %d bad, %d socket errors; body %d bytes\n",
                          summary.requests, seconds, g, b, failed, body and #body or 0))
   io.write(string.format("requests per second: %d\n", math.floor(summary.requests / seconds + 0.5)))
   io.write(string.format("latency ms: median %.2f, 99%% %.2f\n",
                          latency:percentile(50) / 1000, latency:percentile(99) / 1000))
   if b > 0 or failed > 0 or g == 0 then
      if why == nil and failed > 0 then
         why = string.format("socket errors: connect %d, read %d, write %d, timeout %d",
                             e.connect, e.read, e.write, e.timeout)
      end
      io.write("first problem: " .. (why or "no answer") .. "\n")
      os.exit(1)
   end
end
