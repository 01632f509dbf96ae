package android.app;

import android.content.Context;
import android.content.DialogInterface;
import java.util.ArrayList;
import java.util.List;

/**
 * Compile-time stand-in for the Android SDK class of the same name (test builds only). Shown
 * dialogs are kept for the test, which presses their buttons.
 */
public class AlertDialog implements DialogInterface {
    public static final int BUTTON_POSITIVE = -1;
    public static final int BUTTON_NEGATIVE = -2;

    /** Test hook: every dialog shown, in order. */
    public static final List<AlertDialog> shown = new ArrayList<>();

    public CharSequence title;
    public CharSequence message;
    public boolean cancelable = true;
    public CharSequence positiveText;
    public CharSequence negativeText;
    private DialogInterface.OnClickListener positive;
    private DialogInterface.OnClickListener negative;
    public boolean dismissed;

    @Override
    public void dismiss() {
        dismissed = true;
    }

    /** Test hook: a button press, which closes the dialog as on a device. */
    public void press(int which) {
        DialogInterface.OnClickListener listener = which == BUTTON_POSITIVE ? positive : negative;
        if (listener != null) {
            listener.onClick(this, which);
        }
        dismiss();
    }

    public static class Builder {
        private final AlertDialog dialog = new AlertDialog();

        public Builder(Context context) {}

        public Builder setTitle(CharSequence title) {
            dialog.title = title;
            return this;
        }

        public Builder setMessage(CharSequence message) {
            dialog.message = message;
            return this;
        }

        public Builder setCancelable(boolean cancelable) {
            dialog.cancelable = cancelable;
            return this;
        }

        public Builder setPositiveButton(CharSequence text, DialogInterface.OnClickListener listener) {
            dialog.positiveText = text;
            dialog.positive = listener;
            return this;
        }

        public Builder setNegativeButton(CharSequence text, DialogInterface.OnClickListener listener) {
            dialog.negativeText = text;
            dialog.negative = listener;
            return this;
        }

        public AlertDialog show() {
            shown.add(dialog);
            return dialog;
        }
    }
}
